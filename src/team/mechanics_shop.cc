// The mechanics crews and pit equipment, sold by the same rule as the parts.
#include <array>

#include "team/shop.h"
#include "team/team_menu.h"

namespace kart {
namespace {

constexpr std::array<ScreenLine, 8> kCrewListing = {{
    {10, 10, "(1) - Mecânicos Ingleses (9.000)"},
    {11, 10, "(2) - Mecânicos Brasileiros (10.000)"},
    {12, 10, "(3) - Mecânicos Italianos (11.000)"},
    {13, 10, "(4) - Mecânicos Alemães (19.000)"},
    {14, 10, "(5) - Equipamentos Kilimn (6.000)"},
    {15, 10, "(6) - Equipamentos Tramontina (10.000)"},
    {16, 10, "(7) - Equipamentos Dunlop (17.000)"},
    {17, 10, "(8) - Voltar"},
}};

constexpr int kBackAnswer = 8;

}  // namespace

NextScreen runMechanicsShop(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;
  c.clearScreen();
  c.moveCursor(5, 10);
  c.printText("Mecânicos são importantes para aumentar o nível do seu carro!"_cp, true);
  printMoneyLine(c, career, 7, 10);
  if (isOutOfMoney(career)) return {runNoMoneyScreen};
  printLines(c, kCrewListing);
  c.moveCursor(19, 10);
  const float answer = c.readNumber(" Nº da escolha :"_cp);
  const CatalogueItem* bought = buyItem(career, crewCatalogue, answer);
  if (selects(answer, kBackAnswer)) return {runTeamMenu};
  // Printed where the answer left the cursor; the redraw follows at once, so
  // it stands only for a moment.
  if (bought != nullptr) c.printText("ITEM ADQUIRIDO !", true);
  return {runMechanicsShop};
}

}  // namespace kart
