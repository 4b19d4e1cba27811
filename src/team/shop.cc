// The purchase rule, the default names, the money line, and the refusal
// screen that both shops lead to when the money is gone.
#include "team/shop.h"

#include "career/screen_flow.h"
#include "team/team_menu.h"

namespace kart {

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

void printMoneyLine(Console& console, const CareerState& career, int row, int column) {
  console.moveCursor(row, column);
  console.printText("Dinheiro : ", false);
  console.printNumber(career.money, true);
}

void printLines(Console& console, std::span<const ScreenLine> lines) {
  for (const ScreenLine& line : lines) {
    console.moveCursor(line.row, line.column);
    console.printText(cp850(line.text), true);
  }
}

NextScreen runNoMoneyScreen(Game& game) {
  Console& c = game.console;
  c.clearScreen();
  c.moveCursor(10, 6);
  c.printText("Você não possui dinheiro suficiente !"_cp, true);
  c.moveCursor(11, 6);
  c.printText("Volte depois !", true);
  // The key stays queued: the team menu's prompt reads it as typed there.
  c.waitForKey();
  return {runTeamMenu};
}

}  // namespace kart
