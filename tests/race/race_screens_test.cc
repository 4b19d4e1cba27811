// The race weekend's screens cell by cell: the three screens of race entry,
// the report, the prize with the places, the standings and the season end,
// each as shown while it waits for the player.
#include <gtest/gtest.h>

#include "career/menus.h"
#include "race/race_entry.h"
#include "race/race_outcome.h"
#include "race/race_support.h"
#include "race/season_end.h"
#include "support/golden.h"

namespace kart {
namespace {

using testing::Harness;

// Race 3 at 12:00:00.50 on a fresh generator with the best regular car and
// slick tyres: dry (u = 0.7998), strategy level 8.2, band 2 gives grid 2
// and finish 2; the slot draws give Lutz, the player, Kessberg, Brenwick,
// Dubec and Dunmor.
struct RaceScreens : ::testing::Test {
  RaceScreens() {
    testing::fitBestRegularCar(h.career);
    h.career.managerName = "Ana Souza"_cp;
    h.career.teamName = "Equipe Azul"_cp;
    h.career.raceNumber = 2;
    h.career.playerPoints = 16;
    h.career.rivalPoints = {21, 18, 12, 6, 9, 4, 0, 3, 2, 1};
  }

  // Answers the first `answers` of the race's line inputs and key waits;
  // the input then ends at the next one, whose screen terminal.last holds.
  const TextScreen& shownAtAnswer(int answers) {
    const char* script[] = {"1\r", "2\r", "1\r", "\r", "\r", "\r", "\r"};
    for (int i = 0; i < answers; ++i) h.terminal.type(script[i]);
    EXPECT_FALSE(h.runUntil(runRaceEntry, runMainMenu));
    return h.terminal.last;
  }

  Harness h;
};

TEST_F(RaceScreens, Confirmation) { EXPECT_SCREEN(shownAtAnswer(0), "race_entry_confirmation"); }

TEST_F(RaceScreens, SetUp) { EXPECT_SCREEN(shownAtAnswer(3), "race_entry_setup"); }

TEST_F(RaceScreens, Levels) {
  for (const char* keys : {"1\r", "2\r", "1\r", "\r"}) h.terminal.type(keys);
  const auto next = h.runOnce(runRaceEntry);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{drawRacePositions});
  EXPECT_SCREEN(h.screen(), "race_entry_levels");
}

TEST_F(RaceScreens, Report) { EXPECT_SCREEN(shownAtAnswer(4), "race_report"); }

TEST_F(RaceScreens, PrizeAndPlaces) { EXPECT_SCREEN(shownAtAnswer(5), "race_prize_places"); }

TEST_F(RaceScreens, Standings) { EXPECT_SCREEN(shownAtAnswer(6), "race_standings"); }

TEST(RaceScreensSeasonEnd, Question) {
  Harness h;
  h.career.managerName = "Ana Souza"_cp;
  h.career.raceNumber = 12;
  h.career.playerPoints = 47;
  h.career.rivalPoints[kDorvanelli] = 46;
  h.screen().clearScreen();  // as race entry leaves it
  EXPECT_FALSE(h.runOnce(runSeasonEnd));
  EXPECT_SCREEN(h.terminal.last, "race_season_end");
}

}  // namespace
}  // namespace kart
