// The rules both shops share: which items an answer can buy, how a purchase
// changes the career, and the one screen form in which both are shown, the
// money line coming before the refusal test.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "career/career_state.h"
#include "career/screen_flow.h"
#include "console/screen_table.h"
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
// The name giveDefaultNames gives a slot; empty for the crew slots.
std::string_view defaultSupplierName(PartSlot CareerState::*slot);

// What purchases can leave in the slots: the items a slot can hold, and every
// sum of the seven car slots' levels (each 0 or one of its items' levels),
// without or with the hidden items. Saved careers are checked against these.
std::vector<const CatalogueItem*> itemsForSlot(PartSlot CareerState::*slot);
const std::vector<double>& carLevelSums(bool hiddenOpen);

// A shop refuses to sell while the money is 0 or less.
inline bool isOutOfMoney(const CareerState& career) { return career.money <= 0; }

// What a shop shows, in print order, and what it sells.
struct ShopScreen {
  std::span<const ScreenLine> heading;
  int moneyRow;  // "Dinheiro : " and the money, after the heading
  int moneyColumn;
  std::span<const ScreenLine> listing;
  std::span<const ScreenLine> hiddenListing;  // after a title only
  int promptRow;
  int promptColumn;
  std::string_view prompt;  // UTF-8
  std::span<const CatalogueItem> catalogue;
  int backAnswer;                  // leads back to the team menu
  std::string_view boughtMessage;  // after a purchase; empty: none
};

// One visit: the screen, the refusal when the money is gone, then one
// answer. The shop itself (`again`) follows anything but the way back.
NextScreen runShop(Game& game, const ShopScreen& shop, ScreenProcedure again);

}  // namespace kart
