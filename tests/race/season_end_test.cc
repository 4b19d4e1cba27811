// The season end: tie adjustments in their order, the champion among the
// four candidates, the award counted once, and the question with its
// repeat over the screen.
#include "race/season_end.h"

#include <cstdint>
#include <limits>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "career/menus.h"
#include "race/race_support.h"
#include "race/race_tables.h"

namespace kart {
namespace {

using testing::Harness;
using testing::trimmedRow;

// Both arrays hold the totals in the same order, so a case shows at a glance which total a tie has
// moved.
struct TieCase {
  const char* name;
  std::array<float, 4> before;  // player, Valtermoor, Dorvanelli, Lutz
  std::array<float, 4> after;
  const char* champion;  // "" when no single leader: the earlier name stands
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes, so it has to stay in the namespace of TieCase.
void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }

class SeasonEndTies : public ::testing::TestWithParam<TieCase> {};

// The two steps are called directly, without the screen. The choice reads the totals that the
// adjustments leave, so the calls have to keep this order.
TEST_P(SeasonEndTies, AdjustThenChoose) {
  const TieCase& c = GetParam();
  CareerState career;
  career.managerName = "Ana"_cp;
  // An earlier name that no candidate bears tells a champion left alone apart from one overwritten
  // with an empty text.
  career.championName = "Campeão de antes"_cp;
  career.playerPoints = c.before[0];
  career.rivalPoints[kValtermoor] = c.before[1];
  career.rivalPoints[kDorvanelli] = c.before[2];
  career.rivalPoints[kLutz] = c.before[3];
  // 99 is above every total in the cases, so a search through all the rivals would choose Brenwick
  // and fail.
  career.rivalPoints[kBrenwick] = 99;  // never a candidate
  applyTieAdjustments(career);
  // Whole numbers of this size are exact in a float, so plain equality is enough.
  EXPECT_EQ((std::array<float, 4>{career.playerPoints, career.rivalPoints[kValtermoor],
                                  career.rivalPoints[kDorvanelli], career.rivalPoints[kLutz]}),
            c.after);
  EXPECT_EQ(career.rivalPoints[kBrenwick], 99);
  chooseChampion(career);
  EXPECT_EQ(career.championName, *c.champion ? cp850(c.champion) : "Campeão de antes"_cp);
}

// The expected totals fit pairwise tests made in the order player, Valtermoor, Dorvanelli, Lutz,
// where the earlier of two equal totals gains 1. From {30, 30, 31, 32} the player meets Valtermoor
// at 30, Dorvanelli at 31 and Lutz at 32, and ends on 33. From {50, 50, 12, 50} the player goes to
// 51, then Valtermoor, level with Lutz, goes to 51 as well, and nobody leads alone.
INSTANTIATE_TEST_SUITE_P(
    SeasonEnd, SeasonEndTies,
    ::testing::Values(
        TieCase{"PlayerLevelWithValtermoorGainsOne", {40, 40, 38, 10}, {41, 40, 38, 10}, "Ana"},
        TieCase{"PlayerValtermoorAndLutzLevel", {50, 50, 12, 50}, {51, 51, 12, 50}, ""},
        TieCase{"ThreeRivalsLevel", {25, 30, 30, 30}, {25, 31, 31, 30}, ""},
        TieCase{"EachTestSeesTheTotalsBeforeIt", {30, 30, 31, 32}, {33, 30, 31, 32}, "Ana"},
        TieCase{"ValtermoorLeads", {20, 50, 30, 40}, {20, 50, 30, 40}, "Anselmo Valtermoor"},
        TieCase{"DorvanelliLeads", {20, 10, 50, 40}, {20, 10, 50, 40}, "Otavio Dorvanelli"},
        TieCase{"LutzLeads", {20, 10, 30, 40}, {20, 10, 30, 40}, "Lutz Valtermoor"},
        TieCase{"NobodyScored", {0, 0, 0, 0}, {1, 1, 1, 0}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// The award follows whose title it is, not the name alone: the empty text
// of a run with no champion yet, or a rival's title that the manager also
// bears, pays nothing.
struct AwardCase {
  const char* name;
  const char* manager;
  const char* championBefore;
  // This decides the cases in which no one leads and the names are equal: with 1 the standing
  // title is the player's own, with 0 it is a rival's or there is none.
  float seasonsWonBefore;
  std::array<float, 4> points;  // player, Valtermoor, Dorvanelli, Lutz
  const char* championAfter;
  // Whether the prize and the count of seasons won are both due; neither comes without the other.
  bool paid;
};

void PrintTo(const AwardCase& c, std::ostream* os) { *os << c.name; }

class SeasonEndAward : public ::testing::TestWithParam<AwardCase> {};

TEST_P(SeasonEndAward, PaidForThePlayersTitleOnly) {
  const AwardCase& c = GetParam();
  Harness h;
  h.career.managerName = cp850(c.manager);
  h.career.championName = cp850(c.championBefore);
  h.career.seasonsWon = c.seasonsWonBefore;
  h.career.money = 100000;
  h.career.raceNumber = 12;
  h.career.playerPoints = c.points[0];
  h.career.rivalPoints[kValtermoor] = c.points[1];
  h.career.rivalPoints[kDorvanelli] = c.points[2];
  h.career.rivalPoints[kLutz] = c.points[3];
  h.terminal.type("1\r");
  // The result is empty when the input runs out before the screen is left, so this also proves
  // that the one answer was enough.
  ASSERT_TRUE(h.runOnce(runSeasonEnd));
  EXPECT_EQ(h.career.championName, cp850(c.championAfter));
  // 300000 is the 100000 set above plus the champion's prize of 200000.
  EXPECT_EQ(h.career.money, c.paid ? 300000 : 100000);
  EXPECT_EQ(h.career.seasonsWon, c.seasonsWonBefore + (c.paid ? 1 : 0));
}

// {25, 30, 30, 30} becomes {25, 31, 31, 30}, which has no single leader, so those cases test the
// title that already stands. The other totals have a clear leader. With {20, 10, 30, 40} the rival
// Lutz leads, and a manager of the same name gets nothing; with {50, 10, 30, 40} that manager
// leads himself and is paid.
INSTANTIATE_TEST_SUITE_P(
    SeasonEnd, SeasonEndAward,
    ::testing::Values(
        AwardCase{"PlayerLeads", "Ana", "", 0, {47, 46, 30, 20}, "Ana", true},
        AwardCase{"EmptyNamedPlayerLeads", "", "", 0, {47, 46, 30, 20}, "", true},
        AwardCase{"EmptyNameAndNoChampionYet", "", "", 0, {25, 30, 30, 30}, "", false},
        AwardCase{"EmptyNamedPlayersEarlierTitleStands", "", "", 1, {25, 30, 30, 30}, "", true},
        AwardCase{"ManagerNamedLikeTheLeadingRival", "Lutz Valtermoor", "", 0, {20, 10, 30, 40},
                  "Lutz Valtermoor", false},
        AwardCase{"ManagerNamedLikeARivalLeadsHimself", "Lutz Valtermoor", "", 0, {50, 10, 30, 40},
                  "Lutz Valtermoor", true},
        AwardCase{"RivalsEarlierTitleStandsUnderTheManagersName", "Lutz Valtermoor", "Lutz Valtermoor", 0,
                  {25, 30, 30, 30}, "Lutz Valtermoor", false},
        AwardCase{"RivalsEarlierTitleStands", "Ana", "Otavio Dorvanelli", 1, {25, 30, 30, 30},
                  "Otavio Dorvanelli", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SeasonEnd, ChampionsPrizeStaysAtTheLargestMoney) {
  Harness h;
  h.career.managerName = "Ana"_cp;
  h.career.playerPoints = 47;
  // Only 5 below the 32-bit limit, so adding 200000 would overflow. The money has to stop at the
  // limit, while the title still counts.
  h.career.money = std::numeric_limits<std::int32_t>::max() - 5;
  h.terminal.type("1\r");
  ASSERT_TRUE(h.runOnce(runSeasonEnd));
  EXPECT_EQ(h.career.money, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(h.career.seasonsWon, 1);
}

// A season end ready to be shown: the player leads with 47.
struct SeasonEndFixture : ::testing::Test {
  SeasonEndFixture() {
    h.career.managerName = "Ana"_cp;
    h.career.raceNumber = 12;
    h.career.playerPoints = 47;
    h.career.rivalPoints[kDorvanelli] = 46;
    h.career.money = 640000;
    // Poles and wins are not zero, so that a test can see whether they outlast the season.
    h.career.polePositions = 3;
    h.career.wins = 2;
  }
  Harness h;
};

// Going on clears what belongs to one season, the points and the race number, and keeps the
// career's poles and wins. The race number goes back to 0, not 1, because entering a race counts
// it up.
TEST_F(SeasonEndFixture, TitleIsPaidAndTheNextSeasonBegins) {
  h.terminal.type("1\r");
  const auto next = h.runOnce(runSeasonEnd);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{runMainMenu});
  EXPECT_EQ(h.career.championName, "Ana"_cp);
  EXPECT_EQ(h.career.money, 640000 + kChampionPrize);
  EXPECT_EQ(h.career.seasonsWon, 1);
  EXPECT_EQ(h.career.season, 2003);
  EXPECT_EQ(h.career.raceNumber, 0);
  EXPECT_EQ(h.career.playerPoints, 0);
  EXPECT_EQ(h.career.rivalPoints, (std::array<float, kRivalCount>{}));
  EXPECT_EQ(h.career.polePositions, 3);
  EXPECT_EQ(h.career.wins, 2);
}

// The prize the screen tells is the prize paid: the told figure (points
// grouping thousands) is read back and held against the money the title adds.
TEST_F(SeasonEndFixture, ToldPrizeIsThePaidOne) {
  const std::int32_t before = h.career.money;
  h.terminal.type("1\r");
  ASSERT_TRUE(h.runOnce(runSeasonEnd));
  std::smatch told;
  // The match keeps iterators into this string, so the text needs a name and has to outlive the
  // reads of told.
  const std::string line = trimmedRow(h.screen(), 16);
  ASSERT_TRUE(std::regex_search(line, told, std::regex("prêmio de ([0-9.]+) !"))) << line;
  std::string digits = told[1];
  // std::stoi stops at the first character that is not a digit: "200.000" would give 200, not
  // 200000.
  std::erase(digits, '.');
  EXPECT_EQ(h.career.money - before, std::stoi(digits));
}

TEST_F(SeasonEndFixture, RivalTitleIsNotPaid) {
  // 60 puts Lutz clear of the player's 47, with no tie between them to adjust.
  h.career.rivalPoints[kLutz] = 60;
  h.terminal.type("1\r");
  ASSERT_TRUE(h.runOnce(runSeasonEnd));
  EXPECT_EQ(h.career.championName, "Lutz Valtermoor"_cp);
  EXPECT_EQ(h.career.money, 640000);
  EXPECT_EQ(h.career.seasonsWon, 0);
}

TEST_F(SeasonEndFixture, EarlierTitleStandsAndIsPaidAgainWithoutALeader) {
  h.career.championName = "Ana"_cp;
  // A count of 1 beside the player's name marks the standing title as the player's own, which is
  // why it pays again and the count goes to 2.
  h.career.seasonsWon = 1;
  // The player and Valtermoor end on 51 after the adjustments.
  h.career.playerPoints = 50;
  h.career.rivalPoints[kValtermoor] = 50;
  h.career.rivalPoints[kDorvanelli] = 12;
  h.career.rivalPoints[kLutz] = 50;
  h.terminal.type("1\r");
  ASSERT_TRUE(h.runOnce(runSeasonEnd));
  EXPECT_EQ(h.career.championName, "Ana"_cp);
  EXPECT_EQ(h.career.money, 640000 + kChampionPrize);
  EXPECT_EQ(h.career.seasonsWon, 2);
}

TEST_F(SeasonEndFixture, NoChampionYetLeavesTheLineEmpty) {
  // Valtermoor and Dorvanelli end on 31 after the adjustments.
  h.career.playerPoints = 25;
  h.career.rivalPoints[kValtermoor] = 30;
  h.career.rivalPoints[kDorvanelli] = 30;
  h.career.rivalPoints[kLutz] = 30;
  EXPECT_FALSE(h.runOnce(runSeasonEnd));  // the input ends at the question
  // The champion is settled before the question is asked, so the career can be checked although no
  // answer was given.
  EXPECT_EQ(h.career.championName, ""_cp);
  EXPECT_EQ(trimmedRow(h.terminal.last, 12), "      O Campeão desta temporada é");
  EXPECT_EQ(h.career.seasonsWon, 0);
}

TEST_F(SeasonEndFixture, OtherAnswerRepeatsTheScreenAndCountsTheTitleOnce) {
  h.terminal.type("3\r");
  // Read before the run to measure both pauses. The bound below, 2 * 17 ticks of 54.925 ms, is
  // about 1867 ms and leaves one tick of slack for each pause of 18.
  const auto start = h.clock.nowNanos();
  EXPECT_FALSE(h.runOnce(runSeasonEnd));  // ends at the second question
  const TextScreen& asked = h.terminal.last;
  EXPECT_EQ(trimmedRow(asked, 21), "      Então, qual sua escolha ? 3");
  EXPECT_EQ(trimmedRow(asked, 22), "Digite 1 ou 2 !");
  EXPECT_EQ(trimmedRow(asked, 12), "      O Campeão desta temporada é Ana");
  EXPECT_EQ(asked.cursorRow(), 21);
  // The question and its spaces fill 32 columns, so column 33 is where the old 3 stands and the
  // next answer is typed over it.
  EXPECT_EQ(asked.cursorColumn(), 33);
  // Two pauses of 18 ticks, one for each showing of the champion.
  EXPECT_GT(h.clock.nowNanos() - start, 2 * 17 * 54'925'000);
  EXPECT_EQ(h.career.money, 640000 + kChampionPrize);
  EXPECT_EQ(h.career.seasonsWon, 1);

  // The first run stopped for want of input, so a new career plays the question to its end: 3 and
  // 0 each repeat it, and 1 goes on. Its money starts at 225000, and the prize is added once
  // despite three showings.
  Harness again;
  again.career.managerName = "Ana"_cp;
  again.career.playerPoints = 47;
  again.terminal.type("3\r");
  again.terminal.type("0\r");
  again.terminal.type("1\r");
  const auto next = again.runOnce(runSeasonEnd);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{runMainMenu});
  EXPECT_EQ(again.career.money, 225000 + kChampionPrize);
  EXPECT_EQ(again.career.seasonsWon, 1);
  EXPECT_EQ(again.career.season, 2003);
}

TEST_F(SeasonEndFixture, AnswerTwoEndsTheProgramWithTheScreenShown) {
  h.terminal.type("2\r");
  const auto next = h.runOnce(runSeasonEnd);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, kEndOfProgram);
  EXPECT_EQ(trimmedRow(h.screen(), 10), "      FINAL DE TEMPORADA");
  // Only the answer 1 moves the career to the next season, so the year stays as it was.
  EXPECT_EQ(h.career.season, 2002);
  EXPECT_EQ(h.career.seasonsWon, 1);  // counted before the answer is examined
}

}  // namespace
}  // namespace kart
