// Whole races and a whole season played headless. With the time of day held
// fixed, every draw is known: the weather, grid, finish and the six places
// follow from the clock reading and from how many values were drawn before.
#include <gtest/gtest.h>

#include "career/menus.h"
#include "race/race_entry.h"
#include "race/race_outcome.h"
#include "race/race_report.h"
#include "race/race_results.h"
#include "race/race_support.h"
#include "race/race_tables.h"
#include "race/season_end.h"
#include "team/catalogue.h"
#include "team/team_screens.h"

namespace kart {
namespace {

using testing::answerRace;
using testing::Harness;
using testing::trimmedRow;

struct WeekendCase {
  const char* name;
  TimeOfDay clock;
  int drawsBefore;  // values drawn since the program started
  bool bestCar;  // otherwise nothing bought
  const char* tyre;
  std::int16_t weather;
  float strategyLevel;
  std::int16_t grid;
  std::int16_t finish;
  std::array<const char*, 6> places;
};

void PrintTo(const WeekendCase& c, std::ostream* os) { *os << c.name; }

class RaceWeekend : public ::testing::TestWithParam<WeekendCase> {};

// After drawsBefore values since the program started, the weather is the
// next draw, then the grid and finish, then the six slot draws, each group
// after its own reseed from the same clock reading. The reseed replaces all
// but the low byte of the state, which has period 256 in the draw count.
TEST_P(RaceWeekend, FromTheClock) {
  const WeekendCase& c = GetParam();
  Harness h;
  h.timeOfDay.value = c.clock;
  h.career.managerName = "Ana"_cp;
  for (int i = 0; i < c.drawsBefore; ++i) h.console.random().nextUniform();
  if (c.bestCar) testing::fitBestRegularCar(h.career);
  answerRace(h.terminal, "1", c.tyre);
  ASSERT_TRUE(h.runUntil(runRaceEntry, runMainMenu));
  EXPECT_EQ(h.career.race.weather, c.weather);
  EXPECT_EQ(h.career.race.weatherText, cp850(c.weather == 1 ? "Chuva" : "Seco"));
  EXPECT_EQ(h.career.race.strategyLevel, c.strategyLevel);
  EXPECT_EQ(h.career.race.gridPosition, c.grid);
  EXPECT_EQ(h.career.race.finishPosition, c.finish);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(h.career.race.resultSlots[i], cp850(c.places[i])) << "place " << i + 1;
  EXPECT_EQ(h.timeOfDay.reads, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Race, RaceWeekend,
    ::testing::Values(
        // 43200.5: u = 0.7998 for the weather (dry); then 0.7170 and 0.7008
        // for band 2 (2.43 -> 2, 2.40 -> 2); slot draws 3 3 2 2 1 2.
        WeekendCase{"NoonAndAHalfBestCarSlick", {12, 0, 0, 50}, 0, true, "1", 2, 8.2f, 2, 2,
                    {"Lutz", "Ana", "Kessberg", "Brenwick", "Dubec", "Dunmor"}},
        // The same draws in band 7: 10 u + 10 is 17.17 and 17.01. With the
        // player out of the six, Brenwick is drawn second and fourth.
        WeekendCase{"NoonAndAHalfNothingBought", {12, 0, 0, 50}, 0, false, "1", 2, 0.2f, 17, 17,
                    {"Lutz", "Brenwick", "Kessberg", "Tumin", "Dubec", "Dunmor"}},
        // Midnight: the reseed gives state 0, so the weather's u is
        // 0xC39EC3 / 2^24 = 0.7641 (dry).
        WeekendCase{"MidnightBestCarGroovedIsWrong", {0, 0, 0, 0}, 0, true, "2", 2, 7, 5, 1,
                    {"Ana", "Dorvanelli", "Mc Ardo", "Brenwick", "Lehtovaar", "Wendgart"}},
        WeekendCase{"EightOClockRainSlickIsWrong", {8, 0, 0, 0}, 0, true, "1", 1, 7, 7, 6,
                    {"Valtermoor", "Brenwick", "Kessberg", "Beaumarais", "Dubec", "Ana"}},
        WeekendCase{"EightOClockNothingBoughtWrongTyre", {8, 0, 0, 0}, 0, false, "1", 1, -1, 20, 18,
                    {"Valtermoor", "Brenwick", "Kessberg", "Beaumarais", "Dubec", "Wendgart"}},
        WeekendCase{"HalfPastSevenRainGroovedTakesPole", {7, 30, 0, 0}, 0, true, "2", 1, 8.2f, 1, 2,
                    {"Dorvanelli", "Ana", "Mc Ardo", "Brenwick", "Tesca", "Dunmor"}},
        WeekendCase{"LastHundredthOfTheDayWins", {23, 59, 59, 99}, 0, true, "2", 1, 8.2f, 2, 1,
                    {"Ana", "Dorvanelli", "Kessberg", "Brenwick", "Dubec", "Wendgart"}},
        // The second race of a run at noon: the low byte is member 9 of its
        // sequence, 0x6B, and the draws differ from the first race's.
        WeekendCase{"NoonAfterOneRace", {12, 0, 0, 50}, 9, true, "1", 2, 8.2f, 2, 2,
                    {"Dorvanelli", "Ana", "Kessberg", "Lehtovaar", "Lehtovaar", "Tazu"}},
        // 256 draws bring the low byte back to 0: the first race again.
        WeekendCase{"NoonAfterAFullLowByteCycle", {12, 0, 0, 50}, 256, true, "1", 2, 8.2f, 2, 2,
                    {"Lutz", "Ana", "Kessberg", "Brenwick", "Dubec", "Dunmor"}},
        WeekendCase{"NoonOneDrawShortOfTheCycle", {12, 0, 0, 50}, 255, true, "1", 1, 7, 6, 1,
                    {"Ana", "Orlanza", "Brenwick", "Lehtovaar", "Tesca", "Dunmor"}},
        // Band 7; Brenwick drawn third and fourth, so fourth becomes Galvardi.
        WeekendCase{"EightOClockAfterAHundredDraws", {8, 0, 0, 0}, 100, false, "2", 2, -1, 11, 12,
                    {"Dorvanelli", "Orlanza", "Brenwick", "Galvardi", "Lehtovaar", "Dunmor"}},
        WeekendCase{"QuarterToFourAfterFiveDrawsWins", {15, 45, 30, 25}, 5, true, "2", 2, 7, 2, 1,
                    {"Ana", "Orlanza", "Brenwick", "Galvardi", "Lehtovaar", "Dunmor"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Each group reseeds from the clock as it reads when the group is drawn:
// weather at 12:00:00.50 (u = 0.7998, dry), positions at 08:00:00.00 after
// one draw (band 2: 3 and 3), places at midnight after three (slot draws
// 3 1 3 2 3 3).
TEST(RaceWeekend, EachGroupReseedsFromTheClockAsItReads) {
  Harness h;
  h.career.managerName = "Ana"_cp;
  testing::fitBestRegularCar(h.career);
  for (const char* keys : {"1\r", "1\r", "1\r", "\r"}) h.terminal.type(keys);
  testing::setClock(h, 12, 0, 0, 50);
  ASSERT_EQ(h.runOnce(runRaceEntry), NextScreen{drawRacePositions});
  EXPECT_EQ(h.career.race.weather, 2);
  testing::setClock(h, 8, 0, 0, 0);
  ASSERT_EQ(h.runOnce(drawRacePositions), NextScreen{runRaceReport});
  EXPECT_EQ(h.career.race.gridPosition, 3);
  EXPECT_EQ(h.career.race.finishPosition, 3);
  h.terminal.type("\r");
  ASSERT_EQ(h.runOnce(runRaceReport), NextScreen{runRaceResults});
  testing::setClock(h, 0, 0, 0, 0);
  h.terminal.type("\r");
  h.terminal.type("\r");
  ASSERT_EQ(h.runOnce(runRaceResults), NextScreen{runMainMenu});
  EXPECT_EQ(h.career.race.resultSlots,
            (std::array<Text, 6>{"Lutz"_cp, "Dorvanelli"_cp, "Ana"_cp, "Brenwick"_cp, "Lehtovaar"_cp, "Wendgart"_cp}));
  EXPECT_EQ(h.timeOfDay.reads, 3);
}

// A tyre answer other than 1 or 2 races on the last race's strategy level
// and repeats its tyre-type line: the second race, at 07:30 after nine
// draws, is wet, where slicks would give 7 (band 3); band 2 at 8.2 draws
// grid 3 and finish 2.
TEST(RaceWeekend, TyreAnswerThreeKeepsTheLastStrategy) {
  Harness h;
  h.career.managerName = "Ana"_cp;
  testing::fitBestRegularCar(h.career);
  answerRace(h.terminal, "1", "1");
  h.terminal.type("1\r");  // main menu, after the queued Enters
  h.terminal.type("1\r");
  h.terminal.type("2\r");
  h.terminal.type("3\r");
  h.terminal.type("\r");
  ASSERT_TRUE(h.runUntil(runRaceEntry, runMainMenu));
  ASSERT_TRUE(h.runUntil(runMainMenu, runRaceEntry));
  testing::setClock(h, 7, 30, 0, 0);
  EXPECT_FALSE(h.runUntil(runRaceEntry, runMainMenu));  // ends at the report's key wait
  EXPECT_EQ(h.career.race.weather, 1);
  EXPECT_EQ(h.career.race.strategyLevel, 8.2f);
  EXPECT_EQ(h.career.race.gridPosition, 3);
  EXPECT_EQ(h.career.race.finishPosition, 2);
  EXPECT_EQ(trimmedRow(h.terminal.last, 18), "     Condição Climática : Chuva");
  EXPECT_EQ(trimmedRow(h.terminal.last, 19), "     Tipo de Pneu : Liso - Pista Seca");
}

TEST(RaceWeekend, BestBandDrawsNoPositions) {
  Harness h;
  h.career.managerName = "Ana"_cp;
  testing::setLevels(h.career, {5.5f, 4, 35, 20, 2.2f, 3.1f, 3.7f});  // 73.5 in all
  answerRace(h.terminal, "1", "2");  // grooved on the dry track: 10.5 - 1
  ASSERT_TRUE(h.runUntil(runRaceEntry, runMainMenu));
  EXPECT_EQ(h.career.race.strategyLevel, 9.5f);
  EXPECT_EQ(h.career.race.gridPosition, 1);
  EXPECT_EQ(h.career.race.finishPosition, 1);
  EXPECT_EQ(h.timeOfDay.reads, 2);  // weather and slots only
  EXPECT_EQ(h.career.polePositions, 1);
  EXPECT_EQ(h.career.wins, 1);
  EXPECT_EQ(h.career.money, 225000 + prizeForPlace(1));
  EXPECT_EQ(h.career.playerPoints, pointsForPlace(1));
}

struct RaceResult {
  const char* grandPrix;
  std::int16_t grid;
  std::int16_t finish;
};

// A season at 12:00:00.50 with the best regular car and slick tyres. Each
// race draws 9 values, so race n starts with the low byte of the state at
// member 9 (n - 1) of its sequence; dry races are in band 2 (8.2), wet ones
// in band 3 (7).
constexpr RaceResult kSeasonAtNoon[] = {
    {"Austrália", 2, 2}, {"Brasil", 2, 2},   {"Itália", 3, 5},  {"Espanha", 1, 3},
    {"Monaco", 4, 7},    {"EUA", 5, 6},      {"Bélgica", 4, 2}, {"Alemanha", 2, 2},
    {"França", 3, 2},    {"Malásia", 2, 2},  {"Japão", 3, 3},
};

TEST(SeasonPlay, FromTheTitleMenuToTheNextSeason) {
  Harness h;
  testing::fitBestRegularCar(h.career);
  h.terminal.type("1\r");  // Iniciar
  h.terminal.type("Ana\r");
  h.terminal.type("Equipe Azul\r");
  for (int race = 0; race < 11; ++race) {
    h.terminal.type("1\r");  // main menu, once the queued Enters are read
    answerRace(h.terminal);
  }
  h.terminal.type("1\r");    // main menu
  h.terminal.type("1\r");    // the twelfth confirmation
  h.terminal.type("1\r");    // go on into the next season
  h.terminal.type("2\r");    // main menu: the team
  h.terminal.type("1\r");    // team menu: the parts shop
  h.terminal.type("20\r");   // the hidden fuel, sold only after a title
  h.terminal.type("100\r");  // back to the team menu
  h.terminal.type("4\r");    // back to the main menu
  h.terminal.type("1\r");    // main menu: race
  h.terminal.type("1\r");    // confirm the first race of 2003

  ASSERT_TRUE(h.runUntil(runTitleMenu, runRaceEntry));
  std::int64_t money = h.career.money;
  float points = 0;
  for (const RaceResult& race : kSeasonAtNoon) {
    SCOPED_TRACE(race.grandPrix);
    ASSERT_TRUE(h.runUntil(runRaceEntry, runMainMenu));
    EXPECT_EQ(h.career.race.grandPrixName, cp850(race.grandPrix));
    EXPECT_EQ(h.career.race.gridPosition, race.grid);
    EXPECT_EQ(h.career.race.finishPosition, race.finish);
    money += static_cast<std::int64_t>(prizeForPlace(race.finish));
    points += pointsForPlace(race.finish);
    EXPECT_EQ(h.career.money, money);
    EXPECT_EQ(h.career.playerPoints, points);
    ASSERT_TRUE(h.runUntil(runMainMenu, runRaceEntry));
  }
  EXPECT_EQ(points, 47);  // the player's total, on which the title below rests
  EXPECT_EQ(h.career.polePositions, 1);
  EXPECT_EQ(h.career.wins, 0);
  EXPECT_EQ(h.career.rivalPoints, (std::array<float, kRivalCount>{30, 46, 40, 12, 31, 28, 4, 15, 4, 5}));

  // The twelfth entry: the player's 47 leads Dorvanelli's 46 and Lutz's 40.
  ASSERT_TRUE(h.runUntil(runRaceEntry, runSeasonEnd));
  EXPECT_EQ(h.career.raceNumber, 12);
  ASSERT_TRUE(h.runUntil(runSeasonEnd, runTeamMenu));
  EXPECT_EQ(h.career.championName, "Ana"_cp);
  EXPECT_EQ(h.career.money, money + kChampionPrize);
  EXPECT_EQ(h.career.seasonsWon, 1);
  EXPECT_EQ(h.career.season, 2003);
  EXPECT_EQ(trimmedRow(h.terminal.last, 18).substr(39), "Temporadas ganhas:  1");
  EXPECT_EQ(trimmedRow(h.terminal.last, 14).substr(39), "Temporada           2003");

  // The title opens the hidden catalogue.
  ASSERT_TRUE(h.runUntil(runTeamMenu, runRaceEntry));
  EXPECT_EQ(h.career.fuel.level, 10.5f);
  EXPECT_EQ(h.career.money, money + kChampionPrize - partsCatalogue[0].price);  // the Castrol, number 20

  // The new season starts again at the first Grand Prix; the input ends at
  // the number of stops.
  EXPECT_FALSE(h.runUntil(runRaceEntry, runMainMenu));
  EXPECT_EQ(h.career.raceNumber, 1);
  EXPECT_EQ(h.career.race.grandPrixName, "Austrália"_cp);
  EXPECT_EQ(h.career.playerPoints, 0);
}

}  // namespace
}  // namespace kart
