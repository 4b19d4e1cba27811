// The rival field: the places filled from the slot draws, the duplicate
// corrections in their order, the list and standings on screen, and the
// prize paid at the end.
#include "race/race_results.h"

#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "career/menus.h"
#include "race/race_entry.h"
#include "race/race_support.h"

namespace kart {
namespace {

using testing::Harness;
using testing::trimmedRow;

// The result of a race is built in two steps that must run in this order: fillResultSlots names
// the six places from the player's finish and the slot draws and credits the rivals, then
// applyDuplicateFixUps renames repeated names and takes their points back. The parameterised cases
// call both directly with chosen draws. The later tests run runRaceResults, which draws from the
// clock, shows the list and then the standings, and pays the prize before the main menu.
struct FieldCase {
  const char* name;
  std::int16_t finish;
  SlotDraws draws;
  std::array<const char*, 6> places;
  std::map<Rival, float> gains;  // every other rival gains nothing
  const char* manager = "Ana";
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class RaceResultsField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RaceResultsField, PlacesAndPoints) {
  const FieldCase& c = GetParam();
  CareerState career;
  career.managerName = cp850(c.manager);
  career.race.finishPosition = c.finish;
  // The corrections subtract points, so a total above 0 shows that they take back just what was
  // credited. A rival missing from the gains must end at exactly 20.
  career.rivalPoints.fill(20);
  fillResultSlots(career, c.draws);
  applyDuplicateFixUps(career);
  for (std::size_t place = 0; place < 6; ++place) EXPECT_EQ(career.race.resultSlots[place], cp850(c.places[place])) << place + 1;
  for (std::size_t r = 0; r < kRivalCount; ++r) {
    const auto gain = c.gains.find(static_cast<Rival>(r));
    EXPECT_EQ(career.rivalPoints[r], 20 + (gain == c.gains.end() ? 0 : gain->second)) << "rival " << r;
  }
}

// In RenamedThirdEqualsBeaumaraisInFourth, Brenwick is drawn second and third and gets 6 + 4 = 10.
// The third place becomes Beaumarais and 4 points go back. It now equals the fourth, which becomes
// Galvardi, and 3 more points are taken from Brenwick, leaving 3. Comparing third with fourth
// before second with third would miss this.
INSTANTIATE_TEST_SUITE_P(
    RaceResults, RaceResultsField,
    ::testing::Values(
        FieldCase{"PlayerWinsSoPlaceOneScoresForNobody", 1, {1, 1, 1, 1, 1, 1},
                  {"Ana", "Dorvanelli", "Brenwick", "Beaumarais", "Dubec", "Tazu"},
                  {{kDorvanelli, 6}, {kBrenwick, 4}}},
        FieldCase{"PlayerOutsideTheSixAllFromTheDraws", 7, {2, 2, 2, 2, 2, 2},
                  {"Dorvanelli", "Orlanza", "Kessberg", "Brenwick", "Tesca", "Dunmor"},
                  {{kDorvanelli, 10}, {kOrlanza, 6}, {kKessberg, 4}, {kBrenwick, 3}, {kTesca, 2}, {kDunmor, 1}}},
        FieldCase{"PlayerSixthDrawThreeScoresForNobody", 9, {3, 3, 3, 3, 3, 3},
                  {"Lutz", "Brenwick", "Mc Ardo", "Lehtovaar", "Lehtovaar", "Wendgart"},
                  {{kLutz, 10}, {kBrenwick, 6}, {kMcArdo, 4}, {kLehtovaar, 5}}},
        FieldCase{"DorvanelliFirstAndSecond", 7, {2, 1, 2, 3, 2, 2},
                  {"Dorvanelli", "Tumin", "Kessberg", "Lehtovaar", "Tesca", "Dunmor"},
                  {{kDorvanelli, 10}, {kKessberg, 4}, {kLehtovaar, 3}, {kTesca, 2}, {kDunmor, 1}}},
        FieldCase{"BrenwickSecondThirdAndFourth", 7, {1, 3, 1, 2, 1, 1},
                  {"Valtermoor", "Brenwick", "Beaumarais", "Tumin", "Dubec", "Tazu"},
                  {{kValtermoor, 10}, {kBrenwick, 6}}},
        FieldCase{"RenamedThirdEqualsBeaumaraisInFourth", 7, {1, 3, 1, 1, 1, 1},
                  {"Valtermoor", "Brenwick", "Beaumarais", "Galvardi", "Dubec", "Tazu"},
                  {{kValtermoor, 10}, {kBrenwick, 3}}},
        FieldCase{"BrenwickThirdAndFourth", 7, {1, 2, 1, 2, 1, 1},
                  {"Valtermoor", "Orlanza", "Brenwick", "Galvardi", "Dubec", "Tazu"},
                  {{kValtermoor, 10}, {kOrlanza, 6}, {kBrenwick, 4}}},
        FieldCase{"BrenwickSecondAndFourth", 7, {1, 3, 2, 2, 1, 1},
                  {"Valtermoor", "Brenwick", "Kessberg", "Tumin", "Dubec", "Tazu"},
                  {{kValtermoor, 10}, {kBrenwick, 6}, {kKessberg, 4}}},
        FieldCase{"PlayerThirdBetweenTwoBrenwicks", 3, {1, 3, 1, 2, 1, 1},
                  {"Valtermoor", "Brenwick", "Ana", "Tumin", "Dubec", "Tazu"},
                  {{kValtermoor, 10}, {kBrenwick, 6}}},
        FieldCase{"LehtovaarFourthAndFifthIsNotCorrected", 7, {1, 1, 2, 3, 3, 1},
                  {"Valtermoor", "Dorvanelli", "Kessberg", "Lehtovaar", "Lehtovaar", "Tazu"},
                  {{kValtermoor, 10}, {kDorvanelli, 6}, {kKessberg, 4}, {kLehtovaar, 5}}},
        // The corrections compare texts, so a manager named like a rival
        // counts as that rival.
        FieldCase{"ManagerNamedDorvanelliWinsOverDorvanelli", 1, {2, 1, 2, 2, 2, 2},
                  {"Dorvanelli", "Tumin", "Kessberg", "Brenwick", "Tesca", "Dunmor"},
                  {{kKessberg, 4}, {kBrenwick, 3}, {kTesca, 2}, {kDunmor, 1}}, "Dorvanelli"},
        FieldCase{"TextsDifferingInCapitalsAreNotDuplicates", 1, {1, 1, 1, 1, 1, 1},
                  {"dorvanelli", "Dorvanelli", "Brenwick", "Beaumarais", "Dubec", "Tazu"},
                  {{kDorvanelli, 6}, {kBrenwick, 4}}, "dorvanelli"}),
    [](const auto& p) { return std::string(p.param.name); });

// A fresh generator reseeded at 12:00:00.50 (state 0x58F500) gives
// u = 0.7998, 0.0163, 0.8341, 0.4166, 0.2490, 0.9493 for the six places,
// so the slot draws round(2u + 1) are 3, 1, 3, 2, 1, 3.
TEST(RaceResults, SlotsDrawnFromTheClock) {
  Harness h;
  EXPECT_EQ(drawSlots(h.console), (SlotDraws{3, 1, 3, 2, 1, 3}));
  // The generator is reseeded once for the whole set, not before each of the six values.
  EXPECT_EQ(h.timeOfDay.reads, 1);
}

TEST(RaceResults, ListThenStandingsThenThePrize) {
  Harness h;
  h.career.managerName = "Ana"_cp;
  // The player takes place three, so the third draw names nobody and its 4 points go to no rival.
  h.career.race.finishPosition = 3;
  h.career.playerPoints = 4;
  h.career.race.prize = 70000;
  h.career.money = -30000;
  // One Enter is for the wait after the list, the other for the wait after the standings.
  h.terminal.type("\r");
  h.terminal.type("\r");
  const auto next = h.runOnce(runRaceResults);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{runMainMenu});
  EXPECT_EQ(h.career.race.resultSlots,
            (std::array<Text, 6>{"Lutz"_cp, "Dorvanelli"_cp, "Ana"_cp, "Brenwick"_cp, "Dubec"_cp, "Wendgart"_cp}));
  // Dubec and Wendgart are in the list too, but their places add to no rival's total.
  std::array<float, kRivalCount> totals{};
  totals[kLutz] = 10;
  totals[kDorvanelli] = 6;
  totals[kBrenwick] = 3;
  EXPECT_EQ(h.career.rivalPoints, totals);
  // -30000 + 70000: the prize is added to a debt like to any other balance.
  EXPECT_EQ(h.career.money, 40000);

  // The standings in their fixed order, the non-scorers at 0.
  const TextScreen& s = h.terminal.last;
  // Still 4, because the report has already added the race's points to the player's total.
  EXPECT_EQ(trimmedRow(s, 8), "         Ana seu total de pontos é  4");
  EXPECT_EQ(trimmedRow(s, 10), "         Valtermoor  0       Ashcot      0");
  EXPECT_EQ(trimmedRow(s, 11), "         Dorvanelli  6       Vandermol   0");
  // Lutz leads with 10 points and yet stands near the bottom, since the rows are not sorted by
  // points.
  EXPECT_EQ(trimmedRow(s, 19), "         Lutz        10");
  EXPECT_EQ(trimmedRow(s, 20), "         Pellegrano  0");
}

TEST(RaceResults, RevealsOneNamePerSecond) {
  Harness h;
  h.terminal.type("\r");
  h.terminal.type("\r");
  const auto start = h.clock.nowNanos();
  ASSERT_TRUE(h.runOnce(runRaceResults));
  // Six places and fourteen standings rows, 18 ticks of 54.9 ms each, less
  // at most one tick for each start.
  const double ticks = static_cast<double>(h.clock.nowNanos() - start) / (65536e9 / 1193182);
  // Twenty waits of 18 ticks make 360. Each may lose up to one tick, which gives the lower limit
  // of 340, and the upper limit leaves one tick to spare.
  EXPECT_GT(ticks, 20 * 17);
  EXPECT_LT(ticks, 20 * 18 + 1);
}

TEST(RaceResults, PrizeReachesTheMainMenu) {
  Harness h;
  h.career.race.finishPosition = 1;
  h.career.race.prize = 70000;
  h.career.money = -30000;
  for (int i = 0; i < 2; ++i) h.terminal.type("\r");
  // The two Enters stay queued and redraw the main menu twice; the input
  // then ends while it waits.
  EXPECT_FALSE(h.runUntil(runRaceResults, runRaceEntry));
  // Cuts off the left part of the row, so that the check covers just the money label and its
  // amount.
  EXPECT_EQ(trimmedRow(h.terminal.last, 12).substr(39), "Dinheiro            40000");
}

TEST(RaceResults, PrizeStaysAtTheLargestMoney) {
  Harness h;
  h.career.race.finishPosition = 1;
  h.career.race.prize = 70000;
  // Only 1000 below the largest 32-bit value, so adding 70000 would overflow. The sum must stop at
  // 2147483647 instead of wrapping to a negative amount.
  h.career.money = std::numeric_limits<std::int32_t>::max() - 1000;
  for (int i = 0; i < 2; ++i) h.terminal.type("\r");
  EXPECT_FALSE(h.runUntil(runRaceResults, runRaceEntry));
  EXPECT_EQ(h.career.money, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(trimmedRow(h.terminal.last, 12).substr(39), "Dinheiro            2147483647");
}

TEST(RaceResults, LongManagerNameInPlaceOneIsCoveredByPlaceFour) {
  Harness h;
  // The name starts at offset 17, so 63 letters run exactly to the end of the 80-column row.
  h.career.managerName = Text(63, 'x');
  h.career.race.finishPosition = 1;
  EXPECT_FALSE(h.runOnce(runRaceResults));  // ends at the key wait after the list
  const std::string row = testing::rowText(h.terminal.last, 16);
  EXPECT_EQ(row.substr(5, 12), "VENCEDOR -> ");
  EXPECT_EQ(row.substr(17, 17), std::string(17, 'x'));
  // Place four is printed later on the same row and overwrites 11 + 8 = 19 cells from offset 34.
  // The name therefore shows 17 letters before it and, from offset 53, the last 27 after it.
  // Printing the places in another order would change this row.
  EXPECT_EQ(row.substr(34, 11), "QUARTO  -> ");
  EXPECT_EQ(row.substr(45, 8), "Brenwick");  // slot draw 2 at 12:00:00.50
  EXPECT_EQ(row.substr(53), std::string(27, 'x'));
}

}  // namespace
}  // namespace kart
