// Race entry: the confirmation and its answers, the calendar, the twelfth
// entry, and the strategy level with its exact rounding onto band bounds.
#include "race/race_entry.h"

#include <gtest/gtest.h>

#include "career/menus.h"
#include "race/race_outcome.h"
#include "race/season_end.h"
#include "race/race_support.h"

namespace kart {
namespace {

using testing::answerRace;
using testing::Harness;
using testing::trimmedRow;

// Typed answers are queued on a Harness, runRaceEntry runs once, and the returned screen, the
// career, the display and the number of clock reads are checked. The input must be queued before
// the run, because a run that finds none at a wait ends without a next screen. The parameterised
// strategy tests skip the screens: they fill a CareerState and call applyTyreRule directly. The
// last test joins the two, showing the level on screen after a full entry.
TEST(RaceEntry, AnswerOtherThanOneOrTwoAsksAgainWithoutCounting) {
  // The answer is compared as a number without rounding: 1.5 lies between the two valid answers
  // and is still refused, and an empty line is refused as well. The next test shows that 2.0 is
  // taken as 2.
  for (const char* answer : {"0\r", "3\r", "1.5\r", "-1\r", "\r"}) {
    SCOPED_TRACE(answer);
    Harness h;
    h.terminal.type(answer);
    const auto next = h.runOnce(runRaceEntry);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, NextScreen{runRaceEntry});
    EXPECT_EQ(h.career, CareerState{});
    // The message stands below the answer until the screen is drawn again.
    EXPECT_EQ(trimmedRow(h.screen(), 11), "Digite 1 ou 2 !");
    EXPECT_EQ(h.timeOfDay.reads, 0);
  }
}

TEST(RaceEntry, AnswerTwoGoesBackWithNothingChanged) {
  Harness h;
  // Values that differ from a fresh career, so a reset would show up as a change just as a count
  // would.
  h.career.raceNumber = 4;
  h.career.race.grandPrixName = "Itália"_cp;
  const CareerState before = h.career;
  h.terminal.type("2.0\r");
  const auto next = h.runOnce(runRaceEntry);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{runMainMenu});
  EXPECT_EQ(h.career, before);
}

TEST(RaceEntry, RacesOneToElevenFollowTheCalendar) {
  const char* calendar[] = {"Austrália", "Brasil", "Itália",  "Espanha", "Monaco", "EUA",
                            "Bélgica",   "Alemanha", "França", "Malásia", "Japão"};
  for (int race = 1; race <= 11; ++race) {
    SCOPED_TRACE(race);
    Harness h;
    // The career holds the number of races already entered, and the entry adds one. For race 3 it
    // starts at 2, ends at 3, and the name is calendar[2], Itália.
    h.career.raceNumber = static_cast<float>(race - 1);
    answerRace(h.terminal);
    const auto next = h.runOnce(runRaceEntry);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, NextScreen{drawRacePositions});
    EXPECT_EQ(h.career.raceNumber, static_cast<float>(race));
    // The career keeps the name in code page 850, so the literal is converted here, while the
    // screen row below is compared with the literal as it stands.
    EXPECT_EQ(h.career.race.grandPrixName, cp850(calendar[race - 1]));
    // The Grand Prix line of the set-up screen, as shown at its key wait.
    EXPECT_EQ(trimmedRow(h.terminal.last, 3), std::string("    Grande Prêmio: ") + calendar[race - 1]);
  }
}

TEST(RaceEntry, TwelfthEntryGoesToTheSeasonEndWithTheScreenClear) {
  Harness h;
  // Eleven races are done, so this entry counts to 12, past the end of the calendar. The name and
  // weather set next belong to race 11 and must survive.
  h.career.raceNumber = 11;
  h.career.race.grandPrixName = "Japão"_cp;
  h.career.race.weather = 1;
  h.career.race.weatherText = "Chuva"_cp;
  // Leaves text and a moved cursor behind, since on an untouched screen the checks for a clear
  // screen and a cursor at row 1, column 1 would prove nothing.
  h.screen().moveCursor(3, 5);
  h.screen().printText("old", true);
  h.terminal.type("1\r");
  const auto next = h.runOnce(runRaceEntry);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{runSeasonEnd});
  EXPECT_EQ(h.career.raceNumber, 12);
  EXPECT_EQ(h.career.race.grandPrixName, "Japão"_cp);
  EXPECT_EQ(h.career.race.weather, 1);
  EXPECT_EQ(h.timeOfDay.reads, 0);  // no weather drawn
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(trimmedRow(h.screen(), row), "") << row;
  EXPECT_EQ(h.screen().cursorRow(), 1);
  EXPECT_EQ(h.screen().cursorColumn(), 1);
}

TEST(RaceEntry, StopsAndTyreAnswersAreStoredAsTyped) {
  Harness h;
  // Neither answer is limited to a range or rounded to a whole number. Both values are exact in a
  // float, so plain equality works.
  answerRace(h.terminal, "-2.5", "7");
  ASSERT_TRUE(h.runOnce(runRaceEntry));
  EXPECT_EQ(h.career.race.stopsChoice, -2.5f);
  EXPECT_EQ(h.career.race.tyreChoice, 7.0f);
}

// One run of applyTyreRule: tyre choice 1 is slick and 2 grooved, weather 1 is rain and 2 dry. The
// level set in before matters when the tyre choice is neither 1 nor 2, because the rule then
// leaves it alone.
struct StrategyCase {
  const char* name;
  std::array<float, 7> levels;  // tyres, fuel, chassis, engine, brakes, mechanics, pit
  float tyreChoice;
  std::int16_t weather;
  float before;
  float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StrategyCase. Failures then print the case's name instead of its raw bytes.
void PrintTo(const StrategyCase& c, std::ostream* os) { *os << c.name; }

class RaceEntryStrategy : public ::testing::TestWithParam<StrategyCase> {};

TEST_P(RaceEntryStrategy, LevelFromTheItemSum) {
  const StrategyCase& c = GetParam();
  CareerState career;
  testing::setLevels(career, c.levels);
  career.race.tyreChoice = c.tyreChoice;
  career.race.weather = c.weather;
  career.race.strategyLevel = c.before;
  applyTyreRule(career);
  // EXPECT_FLOAT_EQ would accept a result a few units off, and one unit below a bound already puts
  // the level in a lower outcome band.
  EXPECT_EQ(career.race.strategyLevel, c.expected);  // exact, not within a tolerance
}

constexpr std::array<float, 7> kNothing{};
// The sum is 56, and 56 / 7 = 8 is the car level. The right tyre adds 0.2 for 8.2, the wrong one
// takes 1 away for 7.
constexpr std::array<float, 7> kBestRegular{6, 6, 20, 11, 5, 4, 4};
// Sums of singles that land on a band bound only when divided and adjusted
// in double and rounded once; single steps give one unit below the bound.
constexpr std::array<float, 7> kOnFiveAndAHalf{0, 0, 20, 9.1f, 0, 4, 4};
// The sum is 51.1, so 51.1 / 7 + 0.2 = 7.5 with grooved tyres in rain.
constexpr std::array<float, 7> kOnSevenAndAHalf{5.5f, 4, 20, 11, 5, 3.1f, 2.5f};
// The sum is 73.5, so 73.5 / 7 - 1 = 9.5, which reaches the best band even with the wrong tyre.
constexpr std::array<float, 7> kOnNineAndAHalfWithWrongTyre{5.5f, 4, 35, 20, 2.2f, 3.1f, 3.7f};
constexpr std::array<float, 7> kCarLevelFour{4, 4, 20, 0, 0, 0, 0};

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    RaceEntry, RaceEntryStrategy,
    ::testing::Values(
        StrategyCase{"NothingBoughtSlickOnDry", kNothing, 1, 2, 0, 0.2f},
        StrategyCase{"NothingBoughtSlickInRain", kNothing, 1, 1, 0, -1},
        StrategyCase{"NothingBoughtGroovedInRain", kNothing, 2, 1, 0, 0.2f},
        StrategyCase{"NothingBoughtGroovedOnDry", kNothing, 2, 2, 0, -1},
        StrategyCase{"BestRegularRightTyre", kBestRegular, 1, 2, 0, 8.2f},
        StrategyCase{"BestRegularWrongTyre", kBestRegular, 2, 2, 0, 7},
        StrategyCase{"OneAsDecimalIsSlick", kBestRegular, 1.0f, 1, 0, 7},
        StrategyCase{"TyreThreeKeepsZero", kBestRegular, 3, 2, 0, 0},
        StrategyCase{"TyreThreeKeepsTheLastLevel", kBestRegular, 3, 1, 6.25f, 6.25f},
        StrategyCase{"TyreOneAndAHalfIsNeither", kBestRegular, 1.5f, 2, 5, 5},
        StrategyCase{"ExactlyFiveAndAHalf", kOnFiveAndAHalf, 1, 2, 0, 5.5f},
        StrategyCase{"ExactlySevenAndAHalf", kOnSevenAndAHalf, 2, 1, 0, 7.5f},
        StrategyCase{"ExactlyNineAndAHalf", kOnNineAndAHalfWithWrongTyre, 1, 1, 0, 9.5f},
        StrategyCase{"TheSingleFourPointTwo", kCarLevelFour, 1, 2, 0, 4.2f},
        // Adjusting the car level already rounded to a single would give
        // 1.8571429 and 0.9857143 one unit lower.
        StrategyCase{"ChassisAloneWrongTyre", {0, 0, 20, 0, 0, 0, 0}, 1, 1, 0, 1.8571428f},
        StrategyCase{"TyresAloneRightTyre", {5.5f, 0, 0, 0, 0, 0, 0}, 1, 2, 0, 0.9857143f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RaceEntry, TyreThreeInTheFirstRaceShowsZero) {
  Harness h;
  testing::fitBestRegularCar(h.career);
  answerRace(h.terminal, "1", "3");
  ASSERT_TRUE(h.runOnce(runRaceEntry));
  EXPECT_EQ(trimmedRow(h.screen(), 5), "    Nível do seu carro :  8");
  // The car level is 8, but tyre answer 3 leaves the strategy level of a fresh career at 0. The
  // second space before each number is where a minus sign would stand.
  EXPECT_EQ(trimmedRow(h.screen(), 6), "    Nível do carro com sua estratégia :  0");
}

}  // namespace
}  // namespace kart
