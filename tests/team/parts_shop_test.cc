// The parts shop screen with and without the hidden items, the refusal at
// money 0 or less, and the way back to the team menu.
#include <cstdint>
#include <limits>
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

TEST(PartsShop, Screen) {
  Harness h;
  EXPECT_FALSE(h.runOnce(runPartsShop).has_value());
  EXPECT_SCREEN(h.screen(), "team_parts_shop");
}

TEST(PartsShop, ScreenAfterATitleListsTheHiddenItems) {
  Harness h;
  h.career.seasonsWon = 1;
  h.career.money = 1234567;
  EXPECT_FALSE(h.runOnce(runPartsShop).has_value());
  EXPECT_SCREEN(h.screen(), "team_parts_shop_hidden");
}

struct MoneyCase {
  std::int32_t money;
  const char* moneyLine;  // row 2 from column 55, trailing blanks left off
  bool refused;
};

void PrintTo(const MoneyCase& c, std::ostream* os) { *os << c.money; }

class PartsShopMoney : public ::testing::TestWithParam<MoneyCase> {};

// The money line comes first, then the refusal test, before any typing.
TEST_P(PartsShopMoney, RefusesAtZeroOrLess) {
  const MoneyCase& c = GetParam();
  Harness h;
  h.career.money = c.money;
  const auto next = h.runOnce(runPartsShop);
  if (c.refused) {
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->run, runNoMoneyScreen);
    EXPECT_EQ(trimmedRow(h.screen(), 3), "");
  } else {
    EXPECT_FALSE(next.has_value());  // waiting at the prompt
    EXPECT_EQ(trimmedRow(h.screen(), 3).substr(0, 16), "  (1) - Michelin");
  }
  EXPECT_EQ(trimmedRow(h.screen(), 2).substr(54), c.moneyLine);
}

INSTANTIATE_TEST_SUITE_P(
    PartsShop, PartsShopMoney,
    ::testing::Values(
        MoneyCase{0, "Dinheiro :  0", true},
        MoneyCase{1, "Dinheiro :  1", false},
        MoneyCase{-1, "Dinheiro : -1", true},
        MoneyCase{std::numeric_limits<std::int32_t>::min(), "Dinheiro : -2147483648", true}));

TEST(PartsShop, OverspendingLeadsToTheRefusalScreenAndBack) {
  Harness h;
  h.terminal.type("5\r");
  ASSERT_EQ(h.runOnce(runPartsShop)->run, runPartsShop);
  EXPECT_EQ(h.career.money, -125000);
  EXPECT_EQ(h.career.chassis, (PartSlot{20.0f, "Computadorizado"_cp}));

  ASSERT_EQ(h.runOnce(runPartsShop)->run, runNoMoneyScreen);
  EXPECT_EQ(trimmedRow(h.screen(), 2), std::string(54, ' ') + "Dinheiro : -125000");

  h.terminal.type("\r");
  ASSERT_EQ(h.runOnce(runNoMoneyScreen)->run, runTeamMenu);
  EXPECT_SCREEN(h.terminal.last, "team_no_money");  // as shown while waiting for the key
}

TEST(PartsShop, HundredGoesBack) {
  for (const char* answer : {"100", "100.0", "1e2"}) {
    Harness h;
    h.career.seasonsWon = 1;
    const CareerState before = h.career;
    h.terminal.type(std::string(answer) + "\r");
    EXPECT_EQ(h.runOnce(runPartsShop)->run, runTeamMenu) << answer;
    EXPECT_EQ(h.career, before) << answer;
  }
}

}  // namespace
}  // namespace kart
