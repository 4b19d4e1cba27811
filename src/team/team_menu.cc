// The team menu: default supplier names on entry, then the four choices.
#include "team/team_screens.h"

#include <array>

#include "team/shop.h"

namespace kart {

NextScreen runTeamMenu(Game& game) {
  game.console.screen().clearScreen();
  // Only slots still at level 0 are named, so coming back from a shop keeps the names of bought
  // items.
  giveDefaultNames(game.career);
  return runTeamMenuScreen(game);
}

NextScreen runTeamMenuScreen(Game& game) {
  static constexpr std::array<ScreenLine, 4> kChoices = {{
      {10, 25, "(1) - Comprar Peças"},
      {11, 25, "(2) - Mecânicos"},
      {12, 25, "(3) - Status"},
      {13, 25, "(4) - Voltar"},
  }};
  Console& c = game.console;
  c.screen().clearScreen();
  printLines(c.screen(), kChoices);
  c.screen().moveCursor(15, 25);
  // A key pressed on the shops' refusal screen is still queued and is read here as part of the
  // answer.
  const float answer = c.readNumber("Digite o nº de sua escolha :");
  if (selects(answer, 1)) return {runPartsShop};
  if (selects(answer, 2)) return {runMechanicsShop};
  if (selects(answer, 3)) return {runTeamStatus};
  if (selects(answer, 4)) return {game.routes.mainMenu};
  // Any other answer, such as 7, repeats the screen alone, as the names were given on entry.
  return {runTeamMenuScreen};
}

}  // namespace kart
