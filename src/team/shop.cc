// The purchase rule, the default names, the screen of both shops, and the
// refusal screen that both lead to when the money is gone.
#include "team/shop.h"

#include <algorithm>
#include <array>

#include "team/team_screens.h"

namespace kart {
namespace {

constexpr std::array<ScreenLine, 2> kNoMoneyLines = {{
    {10, 6, "Você não possui dinheiro suficiente !"},
    {11, 6, "Volte depois !"},
}};

}  // namespace

const CatalogueItem* itemForAnswer(std::span<const CatalogueItem> catalogue, const CareerState& career,
                                   float answer) {
  for (const CatalogueItem& item : catalogue) {
    if (item.hidden && !hiddenItemsOpen(career)) continue;
    if (selects(answer, item.itemNumber)) return &item;
  }
  return nullptr;
}

const CatalogueItem* buyItem(CareerState& career, std::span<const CatalogueItem> catalogue, float answer) {
  const CatalogueItem* item = itemForAnswer(catalogue, career, answer);
  if (item == nullptr) return nullptr;
  career.*(item->slot) = PartSlot{item->level, cp850(item->name)};
  addMoney(career, -std::int64_t{item->price});
  return item;
}

void giveDefaultNames(CareerState& career) {
  for (const DefaultSupplier& supplier : defaultSupplierNames) {
    PartSlot& slot = career.*(supplier.slot);
    if (slot.level == 0) slot.name = cp850(supplier.name);
  }
}

std::string_view defaultSupplierName(PartSlot CareerState::*slot) {
  for (const DefaultSupplier& supplier : defaultSupplierNames) {
    if (supplier.slot == slot) return supplier.name;
  }
  return {};
}

std::vector<const CatalogueItem*> itemsForSlot(PartSlot CareerState::*slot) {
  std::vector<const CatalogueItem*> items;
  for (std::span<const CatalogueItem> catalogue :
       {std::span<const CatalogueItem>(partsCatalogue), std::span<const CatalogueItem>(crewCatalogue)}) {
    for (const CatalogueItem& item : catalogue) {
      if (item.slot == slot) items.push_back(&item);
    }
  }
  return items;
}

namespace {

std::vector<double> sumsOfCarLevels(bool hiddenOpen) {
  std::vector<double> sums = {0};
  for (auto slot : kCarSlots) {
    std::vector<double> next;
    for (double sum : sums) {
      next.push_back(sum);
      for (const CatalogueItem* item : itemsForSlot(slot)) {
        if (!item->hidden || hiddenOpen) next.push_back(sum + static_cast<double>(item->level));
      }
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    sums = std::move(next);
  }
  return sums;
}

}  // namespace

const std::vector<double>& carLevelSums(bool hiddenOpen) {
  static const std::vector<double> regular = sumsOfCarLevels(false);
  static const std::vector<double> all = sumsOfCarLevels(true);
  return hiddenOpen ? all : regular;
}

NextScreen runShop(Game& game, const ShopScreen& shop, ScreenProcedure again) {
  Console& c = game.console;
  TextScreen& s = c.screen();
  CareerState& career = game.career;
  s.clearScreen();
  printLines(s, shop.heading);
  // The money is printed before the test, so on the way to the refusal
  // screen it is there for a moment only.
  printAt(s, shop.moneyRow, shop.moneyColumn, "Dinheiro : ", career.money, kLineEnd);
  if (isOutOfMoney(career)) return {runNoMoneyScreen};
  printLines(s, shop.listing);
  if (hiddenItemsOpen(career)) printLines(s, shop.hiddenListing);
  s.moveCursor(shop.promptRow, shop.promptColumn);
  const float answer = c.readNumber(shop.prompt);
  const CatalogueItem* bought = buyItem(career, shop.catalogue, answer);
  if (selects(answer, shop.backAnswer)) return {runTeamMenu};
  // Printed where the answer left the cursor; the redraw follows at once, so
  // it stands only for a moment.
  if (bought != nullptr && !shop.boughtMessage.empty()) print(s, shop.boughtMessage, kLineEnd);
  return {again};
}

NextScreen runNoMoneyScreen(Game& game) {
  Console& c = game.console;
  c.screen().clearScreen();
  printLines(c.screen(), kNoMoneyLines);
  // The key stays queued: the team menu's prompt reads it as typed there.
  c.waitForKey();
  return {runTeamMenu};
}

}  // namespace kart
