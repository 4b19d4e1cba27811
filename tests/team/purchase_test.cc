// What a purchase leaves behind, typed at the shop screens: the slot replaced
// whole, the price charged every time, the hidden items closed until a title
// is won, and money that cannot wrap past the 32-bit minimum.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/harness.h"
#include "team/team_screens.h"
#include "team_test_util.h"

namespace kart {
namespace {

using testing::Harness;

// Tables of typed answers are played through the real shop screens, and the career is compared
// before and after. One table holds single purchases, one holds answers that buy nothing, and one
// holds runs of purchases that share a career. The cases name the shop by this enum and the
// affected slot by a member pointer, so one test body serves both shops. The last test calls
// buyItem directly, because it needs an amount of money at which the screens would refuse to sell.
enum class Shop { Parts, Mechanics };

// Gives both the procedure to run and the one expected next, since a shop that stays open returns
// itself. Anything other than Parts means the mechanics shop, so a further enumerator would need
// its own branch here.
ScreenProcedure procedureOf(Shop shop) { return shop == Shop::Parts ? runPartsShop : runMechanicsShop; }

// One typed answer and the whole effect expected of it, starting from a new career's money of
// 225000.
struct PurchaseCase {
  Shop shop;
  float seasonsWon;
  const char* answer;
  // A pointer to member, so that a row can pick tyres, engine or crew and the test can reach that
  // slot in any CareerState.
  PartSlot CareerState::*slot;
  float level;
  // Converted with cp850() before the comparison, because the slot holds its name in that
  // encoding; this matters for names with accents such as "Petrobrás".
  const char* name;  // UTF-8
  std::int32_t moneyAfter;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case as, say, "parts 20"
// instead of a dump of its bytes.
void PrintTo(const PurchaseCase& c, std::ostream* os) {
  *os << (c.shop == Shop::Parts ? "parts " : "crew ") << c.answer;
}

class TeamPurchase : public ::testing::TestWithParam<PurchaseCase> {};

// From a new career, one answer at the shop changes exactly one slot and the
// money, and the shop is drawn again.
TEST_P(TeamPurchase, LeavesSlotAndMoney) {
  const PurchaseCase& c = GetParam();
  Harness h;
  h.career.seasonsWon = c.seasonsWon;
  // Copied after seasonsWon is set, so that the title is part of the expectation. Just the slot
  // and the money are then changed, and comparing whole careers catches a purchase that touches
  // anything else.
  CareerState expected = h.career;
  expected.*(c.slot) = PartSlot{c.level, cp850(c.name)};
  expected.money = c.moneyAfter;

  h.terminal.type(std::string(c.answer) + "\r");
  const auto next = h.runOnce(procedureOf(c.shop));
  // Must stop the test on failure, as next is dereferenced below; an empty result would mean that
  // the shop is still waiting for an answer.
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->run, procedureOf(c.shop));
  EXPECT_EQ(h.career, expected);
}

// The last figure is 225000 less the price: item 1 costs 55000 and leaves 170000, and hidden item
// 30 costs 700000 and leaves -475000. A price change in the catalogue therefore has to be carried
// into these rows. The rows for 20, 30 and 40 need a title, or nothing would be bought.
INSTANTIATE_TEST_SUITE_P(
    TeamCatalogues, TeamPurchase,
    ::testing::Values(
        PurchaseCase{Shop::Parts, 1, "20", &CareerState::fuel, 10.5f, "Castrol", 25000},
        PurchaseCase{Shop::Parts, 1, "30", &CareerState::chassis, 35.0f, "MBC Nitrony", -475000},
        PurchaseCase{Shop::Parts, 1, "40", &CareerState::engine, 20.0f, "Honda Supra Turbo", -275000},
        PurchaseCase{Shop::Parts, 0, "1", &CareerState::tyres, 5.5f, "Michelin", 170000},
        PurchaseCase{Shop::Parts, 0, "2", &CareerState::tyres, 6.0f, "Bridgestone", 155000},
        PurchaseCase{Shop::Parts, 0, "3", &CareerState::fuel, 4.0f, "Petronas", 165000},
        PurchaseCase{Shop::Parts, 0, "4", &CareerState::fuel, 6.0f, "Petrobrás", 135000},
        PurchaseCase{Shop::Parts, 0, "5", &CareerState::chassis, 20.0f, "Computadorizado", -125000},
        PurchaseCase{Shop::Parts, 0, "6", &CareerState::chassis, 10.0f, "Normal", 125000},
        PurchaseCase{Shop::Parts, 0, "7", &CareerState::engine, 11.0f, "Ferrari", 35000},
        PurchaseCase{Shop::Parts, 0, "8", &CareerState::engine, 10.2f, "Mercedes", 45000},
        PurchaseCase{Shop::Parts, 0, "9", &CareerState::engine, 9.1f, "BMW", 70000},
        PurchaseCase{Shop::Parts, 0, "10", &CareerState::engine, 7.8f, "Honda", 95000},
        PurchaseCase{Shop::Parts, 0, "11", &CareerState::engine, 6.9f, "Toyota", 115000},
        PurchaseCase{Shop::Parts, 0, "12", &CareerState::engine, 6.7f, "Renault", 115000},
        PurchaseCase{Shop::Parts, 0, "13", &CareerState::brakes, 3.9f, "Nitrony", 185000},
        PurchaseCase{Shop::Parts, 0, "14", &CareerState::brakes, 2.2f, "Liteon", 205000},
        PurchaseCase{Shop::Parts, 0, "15", &CareerState::brakes, 5.0f, "Difresi Eletronic", 155000},
        // The regular items stay on sale after a title, and 1.0 is 1.
        PurchaseCase{Shop::Parts, 1, "1.0", &CareerState::tyres, 5.5f, "Michelin", 170000},
        PurchaseCase{Shop::Mechanics, 0, "1", &CareerState::mechanics, 2.5f, "Ingleses", 216000},
        PurchaseCase{Shop::Mechanics, 0, "2", &CareerState::mechanics, 2.9f, "Brasileiros", 215000},
        PurchaseCase{Shop::Mechanics, 0, "3", &CareerState::mechanics, 3.1f, "Italianos", 214000},
        PurchaseCase{Shop::Mechanics, 0, "4", &CareerState::mechanics, 4.0f, "Alemães", 206000},
        PurchaseCase{Shop::Mechanics, 0, "5", &CareerState::pitEquipment, 2.5f, "Kilimn", 219000},
        PurchaseCase{Shop::Mechanics, 0, "6", &CareerState::pitEquipment, 3.7f, "Tramontina", 215000},
        PurchaseCase{Shop::Mechanics, 0, "7", &CareerState::pitEquipment, 4.0f, "Dunlop", 208000}));

struct IdleAnswerCase {
  Shop shop;
  float seasonsWon;
  const char* answer;
};

// The quotes keep an empty answer visible in the test output, and the title count tells apart rows
// that differ in little else.
void PrintTo(const IdleAnswerCase& c, std::ostream* os) {
  *os << (c.shop == Shop::Parts ? "parts " : "crew ") << '"' << c.answer << "\" titles " << c.seasonsWon;
}

class TeamPurchaseNothing : public ::testing::TestWithParam<IdleAnswerCase> {};

// Answers that select no item change nothing and draw the same shop again;
// the mechanics screen then prints no purchase message.
TEST_P(TeamPurchaseNothing, RedrawsTheShop) {
  const IdleAnswerCase& c = GetParam();
  Harness h;
  h.career.seasonsWon = c.seasonsWon;
  const CareerState before = h.career;
  h.terminal.type(std::string(c.answer) + "\r");
  const auto next = h.runOnce(procedureOf(c.shop));
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->run, procedureOf(c.shop));
  EXPECT_EQ(h.career, before);
  if (c.shop == Shop::Mechanics) {
    EXPECT_EQ(testing::trimmedRow(h.screen(), 20), "");
  }
}

// Fractions must match no item: 29.99 rounded to 30 would buy a chassis, and 1.5 cut to 1 would
// buy tyres or a crew. An empty string is a bare Enter. The answers that leave a shop, 100 for
// parts and 8 for mechanics, do not belong here because they lead to the team menu; their
// neighbours 99, 101 and 9 do.
INSTANTIATE_TEST_SUITE_P(
    TeamAnswers, TeamPurchaseNothing,
    ::testing::Values(
        // The hidden numbers buy nothing until a title is won.
        IdleAnswerCase{Shop::Parts, 0, "20"}, IdleAnswerCase{Shop::Parts, 0, "30"},
        IdleAnswerCase{Shop::Parts, 0, "40"}, IdleAnswerCase{Shop::Parts, 0, "0"},
        IdleAnswerCase{Shop::Parts, 0, "16"}, IdleAnswerCase{Shop::Parts, 0, "99"},
        IdleAnswerCase{Shop::Parts, 0, "101"}, IdleAnswerCase{Shop::Parts, 0, "1.5"},
        IdleAnswerCase{Shop::Parts, 0, "-1"}, IdleAnswerCase{Shop::Parts, 0, ""},
        IdleAnswerCase{Shop::Parts, 1, "21"}, IdleAnswerCase{Shop::Parts, 1, "29.99"},
        IdleAnswerCase{Shop::Mechanics, 0, "0"}, IdleAnswerCase{Shop::Mechanics, 0, "9"},
        IdleAnswerCase{Shop::Mechanics, 0, "1.5"}, IdleAnswerCase{Shop::Mechanics, 0, "20"},
        IdleAnswerCase{Shop::Mechanics, 0, ""}));

struct SequenceCase {
  const char* name;
  Shop shop;
  float seasonsWon;
  // The starting money has to stay above 0 before every purchase but the first sale may still be
  // costly, so each row sets its own amount.
  std::int32_t money;
  std::vector<std::string> answers;
  PartSlot CareerState::*slot;
  float levelAfter;
  const char* nameAfter;  // UTF-8
  std::int32_t moneyAfter;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class TeamPurchaseSequence : public ::testing::TestWithParam<SequenceCase> {};

// Each purchase replaces the slot whole, better or worse, and charges again.
TEST_P(TeamPurchaseSequence, LastPurchaseStands) {
  const SequenceCase& c = GetParam();
  Harness h;
  h.career.seasonsWon = c.seasonsWon;
  h.career.money = c.money;
  // The same Harness serves all answers, so slot and money carry over from one visit to the next.
  // A refusal also returns a value and would pass the check inside the loop; it is the final slot
  // and money that would reveal it.
  for (const std::string& answer : c.answers) {
    h.terminal.type(answer + "\r");
    ASSERT_TRUE(h.runOnce(procedureOf(c.shop)).has_value());
  }
  EXPECT_EQ(h.career.*(c.slot), (PartSlot{c.levelAfter, cp850(c.nameAfter)}));
  EXPECT_EQ(h.career.money, c.moneyAfter);
}

// The chassis rows start at 1000000 because item 5 costs 350000: from 225000 the money would go
// negative and the second visit would be refused. Here 1000000 - 350000 - 100000 leaves 550000.
// Buying item 1 twice takes 55000 each time, from 225000 to 115000, with no credit for the part
// replaced.
INSTANTIATE_TEST_SUITE_P(
    TeamSequences, TeamPurchaseSequence,
    ::testing::Values(
        SequenceCase{"WorseChassisReplacesBetter", Shop::Parts, 0, 1000000, {"5", "6"},
                     &CareerState::chassis, 10.0f, "Normal", 550000},
        SequenceCase{"RegularChassisReplacesHidden", Shop::Parts, 1, 1000000, {"30", "6"},
                     &CareerState::chassis, 10.0f, "Normal", 200000},
        SequenceCase{"SameItemChargedAgain", Shop::Parts, 0, 225000, {"1", "1"},
                     &CareerState::tyres, 5.5f, "Michelin", 115000},
        SequenceCase{"WorseCrewReplacesBetter", Shop::Mechanics, 0, 225000, {"4", "1"},
                     &CareerState::mechanics, 2.5f, "Ingleses", 197000},
        SequenceCase{"SameEquipmentChargedAgain", Shop::Mechanics, 0, 225000, {"7", "7"},
                     &CareerState::pitEquipment, 4.0f, "Dunlop", 191000}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The screens never let a purchase start at 0 or below, but the rule itself
// must not wrap when the money is already far down.
TEST(TeamPurchaseRule, MoneyHeldAtTheMinimum) {
  const std::int32_t minimum = std::numeric_limits<std::int32_t>::min();
  CareerState career;
  // Item 30 is hidden, so the purchase below needs a title.
  career.seasonsWon = 1;
  // The price of 700000 is more than the 100000 left above the minimum, so a plain 32-bit
  // subtraction would overflow.
  career.money = minimum + 100000;
  ASSERT_NE(buyItem(career, partsCatalogue, 30.0f), nullptr);
  EXPECT_EQ(career.money, minimum);
  EXPECT_EQ(career.chassis, (PartSlot{35.0f, "MBC Nitrony"_cp}));
  // Starts exactly at the minimum: the crew is still handed over and the slot filled, while the
  // 9000 cannot lower the money further.
  ASSERT_NE(buyItem(career, crewCatalogue, 1.0f), nullptr);
  EXPECT_EQ(career.money, minimum);
  EXPECT_EQ(career.mechanics, (PartSlot{2.5f, "Ingleses"_cp}));
}

}  // namespace
}  // namespace kart
