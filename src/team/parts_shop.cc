// The parts shop: tyres, fuel, chassis, engines and brakes, and after a
// title the hidden items. The listed lines name items as the catalogue of a
// supplier would; the names the slots take are in team/catalogue.h.
#include <array>

#include "team/shop.h"
#include "team/team_menu.h"

namespace kart {
namespace {

constexpr std::array<ScreenLine, 11> kPartsListing = {{
    {2, 3, "PNEUS"},
    {3, 3, "(1) - Michelin (55.000) ou (2) - Bridgestone (70.000)"},
    {5, 3, "COMBUSTÍVEL"},
    {6, 3, "(3) - Petronas (60.000) ou (4) - Petrobras (90.000)"},
    {8, 3, "CHASSIS"},
    {9, 3, "(5) - Computadorizado Nitrony (350.000) ou (6)- Normal Nitrony (100.000)"},
    {11, 3, "MOTORES"},
    {12, 3, "(7) - Ferrari (190.000) , (8) - Mercedes (180.000) , (9) - BMW (155.000)"},
    {13, 3, "(10) - Honda (130.000) , (11) - Toyota (110.000) ou (12) - Renault (110.000)"},
    {15, 3, "FREIOS"},
    // Starts a column to the left so that its 79 characters end in column 80.
    {16, 2, "(13)-Nitrony (40.000) , (14)-Liteon (20.000) ou (15)-Difresi Eletronic (70.000)"},
}};

constexpr std::array<ScreenLine, 4> kHiddenListing = {{
    {19, 3, "SECRETOS"},
    {20, 2, "(20)- Castrol <combustível> (200.000)"},
    {21, 2, "(30)- Micro-balanceado Computadorizado Nitrony <chassis> (700.000)"},
    {22, 2, "(40)- Honda Supra Turbo 1200 cv <motor> (500.000)"},
}};

constexpr int kBackAnswer = 100;

}  // namespace

NextScreen runPartsShop(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;
  c.clearScreen();
  // The money is printed before the test, so on the way to the refusal screen
  // it is there for a moment only.
  printMoneyLine(c, career, 2, 55);
  if (isOutOfMoney(career)) return {runNoMoneyScreen};
  printLines(c, kPartsListing);
  c.setColors(2, 0);
  c.moveCursor(17, 3);
  c.printText("100 - VOLTAR TELA ANTERIOR", true);
  c.setColors(7, 0);
  if (hiddenItemsOpen(career)) printLines(c, kHiddenListing);
  c.moveCursor(23, 3);
  const float answer = c.readNumber("Digite o nº do item :"_cp);
  buyItem(career, partsCatalogue, answer);
  if (selects(answer, kBackAnswer)) return {runTeamMenu};
  return {runPartsShop};
}

}  // namespace kart
