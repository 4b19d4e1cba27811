// The prices the shops list against the prices their catalogues charge: each
// "(N) ... (price)" on a shop screen is read back and held against item N of
// the catalogue, so that a price changed in team/catalogue.h and not in the
// listing (or the other way round) fails here, not only in a golden screen
// that would still show the old one.
#include <cstdint>
#include <map>
#include <regex>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "support/harness.h"
#include "team/catalogue.h"
#include "team/team_screens.h"

namespace kart {
namespace {

using testing::Harness;
using testing::rowText;

// "(7) - Ferrari (190.000)": item 7 at 190000, for every such pair on the
// screen. The price's points group thousands.
std::map<int, std::int32_t> listedPrices(const TextScreen& screen) {
  static const std::regex kItem(R"(\((\d+)\)[^()]*\(([0-9.]+)\))");
  std::map<int, std::int32_t> prices;
  for (int row = 1; row <= kRows; ++row) {
    const std::string text = rowText(screen, row);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), kItem); m != std::sregex_iterator(); ++m) {
      std::string digits = (*m)[2];
      std::erase(digits, '.');
      const bool fresh = prices.emplace(std::stoi((*m)[1]), std::stoi(digits)).second;
      EXPECT_TRUE(fresh) << "item " << (*m)[1] << " is listed twice";
    }
  }
  return prices;
}

std::map<int, std::int32_t> cataloguePrices(std::span<const CatalogueItem> catalogue, bool withHidden) {
  std::map<int, std::int32_t> prices;
  for (const CatalogueItem& item : catalogue) {
    if (withHidden || !item.hidden) prices.emplace(item.itemNumber, item.price);
  }
  return prices;
}

struct ShopCase {
  const char* name;
  ScreenProcedure shop;
  std::span<const CatalogueItem> catalogue;
  bool afterATitle;  // the parts shop lists the hidden items only then
};

void PrintTo(const ShopCase& c, std::ostream* os) { *os << c.name; }

class ListedPrices : public ::testing::TestWithParam<ShopCase> {};

TEST_P(ListedPrices, AreTheCataloguePrices) {
  const ShopCase& c = GetParam();
  Harness h;
  h.career.seasonsWon = c.afterATitle ? 1 : 0;
  ASSERT_FALSE(h.runOnce(c.shop).has_value());
  EXPECT_EQ(listedPrices(h.screen()), cataloguePrices(c.catalogue, c.afterATitle));
}

INSTANTIATE_TEST_SUITE_P(
    Shops, ListedPrices,
    ::testing::Values(ShopCase{"PartsShop", runPartsShop, partsCatalogue, false},
                      ShopCase{"PartsShopAfterATitle", runPartsShop, partsCatalogue, true},
                      ShopCase{"MechanicsShop", runMechanicsShop, crewCatalogue, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kart
