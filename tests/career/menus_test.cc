// The opening, title menu, help, name entry and main menu: whole screens and
// the paths between them.
#include "app/game_loop.h"
#include "career/menus.h"

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/harness.h"

namespace kart {
namespace {

using testing::Harness;
using testing::rowText;

constexpr double kTickNanos = 65536e9 / 1193182;

double ticksSince(Harness& h, std::int64_t start) {
  return static_cast<double>(h.clock.nowNanos() - start) / kTickNanos;
}

TEST(Opening, LogoThenPresentationWithTheirPauses) {
  Harness h;
  h.screen().enterTextMode();
  h.terminal.duringPause("x");  // ends the logo pause only
  const auto start = h.clock.nowNanos();
  auto next = h.runOnce(runOpening);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{runTitleMenu});
  // The logo pause ended at once; the presentation waited its 55 ticks.
  EXPECT_GE(ticksSince(h, start), 54);
  EXPECT_LT(ticksSince(h, start), 56);
  EXPECT_SCREEN(h.screen(), "menus_presentation");
  EXPECT_EQ(h.console.queuedKeys(), 1u);
}

TEST(Opening, LogoScreen) {
  Harness h;
  h.screen().enterTextMode();
  h.runOnce(runOpening);
  ASSERT_EQ(h.terminal.shownAtPauses.size(), 2u);
  EXPECT_SCREEN(h.terminal.shownAtPauses[0], "menus_logo");
}

TEST(TitleMenu, Screen) {
  Harness h;
  h.screen().enterTextMode();
  EXPECT_FALSE(h.runOnce(runTitleMenu));
  EXPECT_SCREEN(h.screen(), "menus_title");
}

TEST(TitleMenu, ThreeEndsTheProgramLeavingTheScreen) {
  Harness h;
  h.terminal.type("3\r");
  EXPECT_EQ(h.runFrom(runTitleMenu), 0);
  EXPECT_EQ(rowText(h.screen(), 22).substr(24, 27), "Pressione o nº e ENTER :3 ");
  EXPECT_EQ(h.screen().cursorRow(), 23);
  EXPECT_EQ(h.screen().cursorColumn(), 1);
}

TEST(HelpScreen, ScreenAndTheWholeOpeningAgain) {
  Harness h;
  h.screen().enterTextMode();
  h.terminal.type("\r");
  auto next = h.runOnce(runHelpScreen);
  EXPECT_SCREEN(h.screen(), "menus_help");
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{runOpening});
  // The Enter that ended the help screen stays queued: both pauses run in
  // full, and the title menu takes it as an empty answer and draws again.
  const auto start = h.clock.nowNanos();
  next = h.runOnce(runOpening);
  EXPECT_GE(ticksSince(h, start), 36 + 55 - 2);
  EXPECT_EQ(*next, NextScreen{runTitleMenu});
  next = h.runOnce(runTitleMenu);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{runTitleMenu});
  EXPECT_EQ(h.console.queuedKeys(), 0u);
}

// A digit that ends the help screen's wait stays queued through the whole
// opening and stands typed after the title menu's prompt.
TEST(HelpScreen, DigitThatEndsTheWaitIsTypedIntoTheTitleMenu) {
  Harness h;
  h.screen().enterTextMode();
  h.terminal.type("1");
  h.terminal.type("\r");
  EXPECT_TRUE(h.runUntil(runHelpScreen, runNameEntry));
  EXPECT_EQ(rowText(h.screen(), 22).substr(24, 26), "Pressione o nº e ENTER :1");
  EXPECT_EQ(h.terminal.timedWaits, 2);  // both pauses of the opening ran in full
}

TEST(NameEntry, TakesBothNamesThenTheMainMenu) {
  Harness h;
  h.screen().enterTextMode();
  h.terminal.type("  Ana Maria  \r");
  h.terminal.type("\"Equipe, Azul\"\r");
  auto next = h.runOnce(runNameEntry);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, NextScreen{runMainMenu});
  EXPECT_EQ(h.career.managerName, "Ana Maria"_cp);
  EXPECT_EQ(h.career.teamName, "Equipe, Azul"_cp);
  EXPECT_SCREEN(h.screen(), "menus_name_entry");
}

TEST(NameEntry, EmptyNamesAreTaken) {
  Harness h;
  h.terminal.type("\r");
  h.terminal.type("\r");
  ASSERT_TRUE(h.runOnce(runNameEntry));
  EXPECT_EQ(h.career.managerName, ""_cp);
  EXPECT_EQ(h.career.teamName, ""_cp);
}

TEST(MainMenu, ScreenOfANewCareer) {
  Harness h;
  h.screen().enterTextMode();
  h.career.managerName = "Conceição"_cp;
  h.career.teamName = "Equipe Azul"_cp;
  EXPECT_FALSE(h.runOnce(runMainMenu));
  EXPECT_SCREEN(h.screen(), "menus_main");
}

TEST(MainMenu, ScreenWithRecordsAndDebt) {
  Harness h;
  h.screen().enterTextMode();
  h.career.managerName = "Ana"_cp;
  h.career.teamName = "Azul"_cp;
  h.career.money = -125000;
  h.career.season = 2005;
  h.career.polePositions = 12;
  h.career.wins = 7;
  h.career.seasonsWon = 1;
  EXPECT_FALSE(h.runOnce(runMainMenu));
  EXPECT_SCREEN(h.screen(), "menus_main_records");
}

TEST(MainMenu, LongNameIsPlacedByTheFitRule) {
  Harness h;
  h.career.managerName = Text(40, 'M');
  EXPECT_FALSE(h.runOnce(runMainMenu));
  EXPECT_EQ(rowText(h.screen(), 9).substr(0, 40), std::string(40, 'M'));
  EXPECT_EQ(rowText(h.screen(), 8).substr(39, 9), "Manager  ");
}

TEST(Game, StartsWithTheOpeningAndQuitsFromTheTitleMenu) {
  Harness h;
  h.terminal.type("3\r");
  EXPECT_EQ(runGame(h.console, h.career), 0);
  EXPECT_EQ(h.career, CareerState{});
}

TEST(Game, NamesThenQuitFromTheMainMenu) {
  Harness h;
  h.terminal.type("1\r");
  h.terminal.type("Ana\r");
  h.terminal.type("Azul\r");
  h.terminal.type("9\r");
  h.terminal.type("3\r");
  EXPECT_EQ(runGame(h.console, h.career), 0);
  EXPECT_EQ(h.career.managerName, "Ana"_cp);
  EXPECT_EQ(rowText(h.screen(), 20).substr(14, 15), "Sua Escolha : 3");
}

}  // namespace
}  // namespace kart
