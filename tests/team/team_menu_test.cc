// The team menu: its screen, the default supplier names given on entry, the
// four choices, and the keys that the refusal and status waits leave queued.
#include <string>

#include <gtest/gtest.h>

#include "career/menus.h"
#include "support/golden.h"
#include "support/harness.h"
#include "team/team_screens.h"
#include "team_test_util.h"

namespace kart {
namespace {

using testing::Harness;

TEST(TeamMenu, Screen) {
  Harness h;
  EXPECT_FALSE(h.runOnce(runTeamMenu).has_value());  // waiting for the answer
  EXPECT_SCREEN(h.screen(), "team_menu");
}

TEST(TeamMenu, EntryNamesTheCarItemsNotYetBought) {
  Harness h;
  h.career.tyres = PartSlot{6.0f, "Bridgestone"_cp};
  CareerState expected = h.career;
  expected.brakes.name = "Liteon Novice - Freio de F3000"_cp;
  expected.fuel.name = "Ipiranga - Combústivel Normal"_cp;
  expected.chassis.name = "Liteon - Chassis F3000"_cp;
  expected.engine.name = "Ford - Motor de F3000"_cp;

  h.terminal.type("4\r");
  h.runOnce(runTeamMenu);
  // The bought tyres keep their name; the crew slots stay unnamed; no level moves.
  EXPECT_EQ(h.career, expected);
}

TEST(TeamMenu, RedrawShowsTheSameMenu) {
  Harness h;
  h.terminal.type("9\r");
  ASSERT_EQ(h.runOnce(runTeamMenu)->run, runTeamMenuScreen);
  EXPECT_FALSE(h.runOnce(runTeamMenuScreen).has_value());
  EXPECT_SCREEN(h.screen(), "team_menu");
}

// The key that ends a key wait is read again by the menu's prompt: an Enter
// is an empty answer that draws the menu again, a digit stands typed there.
TEST(TeamMenu, KeyEndingTheRefusalWaitIsItsFirstAnswer) {
  Harness h;
  h.terminal.type("\r");
  ASSERT_EQ(h.runOnce(runNoMoneyScreen)->run, runTeamMenu);
  const auto next = h.runOnce(runTeamMenu);  // no more typing: the queued Enter answers
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->run, runTeamMenuScreen);
  EXPECT_EQ(testing::trimmedRow(h.screen(), 15), std::string(24, ' ') + "Digite o nº de sua escolha :");
}

TEST(TeamMenu, KeyEndingTheStatusWaitIsItsFirstAnswer) {
  Harness h;
  h.terminal.type("\r");
  ASSERT_EQ(h.runOnce(runTeamStatus)->run, runTeamMenu);
  EXPECT_EQ(h.runOnce(runTeamMenu)->run, runTeamMenuScreen);

  Harness digit;
  digit.terminal.type("2");
  digit.terminal.type("\r");
  ASSERT_EQ(digit.runOnce(runTeamStatus)->run, runTeamMenu);
  EXPECT_EQ(digit.runOnce(runTeamMenu)->run, runMechanicsShop);
  // While waiting for the Enter, the digit already stood after the prompt.
  EXPECT_EQ(testing::trimmedRow(digit.terminal.last, 15),
            std::string(24, ' ') + "Digite o nº de sua escolha :2");
}

// A round from the main menu through the shop and back.
TEST(TeamMenu, FromTheMainMenuAndBack) {
  Harness h;
  for (const char* answer : {"2\r", "1\r", "3\r", "100\r", "4\r"}) h.terminal.type(answer);
  ASSERT_TRUE(h.runUntil(runMainMenu, runMainMenu));
  EXPECT_TRUE(h.terminal.scriptDone());
  EXPECT_EQ(h.career.fuel, (PartSlot{4.0f, "Petronas"_cp}));
  EXPECT_EQ(h.career.money, 165000);
}

}  // namespace
}  // namespace kart
