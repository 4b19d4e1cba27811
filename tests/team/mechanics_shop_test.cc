// The mechanics and pit-equipment screen: its lines, the purchase message,
// the redraw with the new money, the refusal and the way back.
#include <string>

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/harness.h"
#include "team/team_screens.h"
#include "team_test_util.h"

namespace kart {
namespace {

using testing::Harness;
using testing::trimmedRow;

// Each test gives a fresh Harness its keys first, then steps the crew shop with runOnce and reads
// the screen and the career left behind. An empty result means that the shop is waiting at its
// prompt, while a value names the procedure to run next. A purchase names the shop itself, so the
// redraw, or the refusal when the money has run out, needs a second runOnce on the same Harness.
TEST(MechanicsShop, Screen) {
  Harness h;
  EXPECT_FALSE(h.runOnce(runMechanicsShop).has_value());
  EXPECT_SCREEN(h.screen(), "team_mechanics");
}

TEST(MechanicsShop, PurchaseMessageThenRedrawWithTheNewMoney) {
  Harness h;
  h.terminal.type("1\r");
  ASSERT_EQ(h.runOnce(runMechanicsShop)->run, runMechanicsShop);
  // The moment between the purchase and the redraw.
  EXPECT_SCREEN(h.screen(), "team_mechanics_bought");

  // No keys are left, so this run redraws and stops at the prompt. Item 1 costs 9000, which turns
  // 225000 into 216000; a positive figure has a space where the minus sign would stand.
  EXPECT_FALSE(h.runOnce(runMechanicsShop).has_value());
  EXPECT_EQ(trimmedRow(h.screen(), 7), std::string(9, ' ') + "Dinheiro :  216000");
  EXPECT_EQ(trimmedRow(h.screen(), 20), "");
}

TEST(MechanicsShop, OverspendingLeadsToTheRefusalScreen) {
  Harness h;
  h.career.money = 5000;
  h.terminal.type("4\r");
  ASSERT_EQ(h.runOnce(runMechanicsShop)->run, runMechanicsShop);
  EXPECT_EQ(h.career.money, -14000);
  EXPECT_EQ(h.career.mechanics, (PartSlot{4.0f, "Alemães"_cp}));

  // Nothing is typed for this run: the money of -14000 alone turns it away, after the heading and
  // money lines are already on the screen.
  ASSERT_EQ(h.runOnce(runMechanicsShop)->run, runNoMoneyScreen);
  EXPECT_EQ(trimmedRow(h.screen(), 5), std::string(9, ' ') + "Mecânicos são importantes para aumentar o nível do seu carro!");
  EXPECT_EQ(trimmedRow(h.screen(), 7), std::string(9, ' ') + "Dinheiro : -14000");
  EXPECT_EQ(trimmedRow(h.screen(), 10), "");
}

TEST(MechanicsShop, RefusesAtZeroAndSellsAtOne) {
  Harness zero;
  zero.career.money = 0;
  EXPECT_EQ(zero.runOnce(runMechanicsShop)->run, runNoMoneyScreen);

  // The sale depends on having some money, not on having enough: 1 less the price of 6000 leaves
  // -5999.
  Harness one;
  one.career.money = 1;
  one.terminal.type("5\r");
  EXPECT_EQ(one.runOnce(runMechanicsShop)->run, runMechanicsShop);
  EXPECT_EQ(one.career.money, -5999);
}

TEST(MechanicsShop, EightGoesBackWithoutMessage) {
  for (const char* answer : {"8", "8.0"}) {
    Harness h;
    const CareerState before = h.career;
    h.terminal.type(std::string(answer) + "\r");
    EXPECT_EQ(h.runOnce(runMechanicsShop)->run, runTeamMenu) << answer;
    EXPECT_EQ(h.career, before) << answer;
    EXPECT_EQ(trimmedRow(h.screen(), 20), "") << answer;
  }
}

}  // namespace
}  // namespace kart
