// The rules both shops share: which items an answer can buy, how a purchase
// changes the career, the money line that comes before the refusal test, and
// the printing of a screen's fixed lines from a table.
#pragma once

#include <span>
#include <string_view>

#include "career/career_state.h"
#include "console/console.h"
#include "team/catalogue.h"

namespace kart {

// The hidden items are listed and sold once the player has won a title.
inline bool hiddenItemsOpen(const CareerState& career) { return career.seasonsWon != 0; }

// The item that the answer buys, if any: the first one on sale whose number
// the answer equals exactly (the menu rule).
const CatalogueItem* itemForAnswer(std::span<const CatalogueItem> catalogue, const CareerState& career,
                                   float answer);

// Buys the item that the answer selects, if any, and returns it. The slot is
// replaced whole, even by a worse item, and the price is charged every time,
// whatever the money: a shop never asks whether the team can pay.
const CatalogueItem* buyItem(CareerState& career, std::span<const CatalogueItem> catalogue, float answer);

// Names each car item that has not been bought after its default supplier.
void giveDefaultNames(CareerState& career);

// "Dinheiro : " and the money at the given place, then the end of the line.
void printMoneyLine(Console& console, const CareerState& career, int row, int column);

// A shop refuses to sell while the money is 0 or less.
inline bool isOutOfMoney(const CareerState& career) { return career.money <= 0; }

// One fixed line of a screen, in UTF-8, printed at its place with a line end.
struct ScreenLine {
  int row;
  int column;
  std::string_view text;
};

void printLines(Console& console, std::span<const ScreenLine> lines);

}  // namespace kart
