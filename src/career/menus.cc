// Opening screens, title menu, help, name entry and main menu.
#include "career/menus.h"

#include <array>
#include <string_view>


namespace kart {
namespace {

// The maker's logo, columns 9 to 19 of rows 8 to 12.
constexpr std::array<std::string_view, 5> kMakerArt = {
    "@@ @  @@ @@",
    "@@ @  @@ @@",
    "@@ @  @@ @ ",
    "@@ @  @@ @@",
    " @ @@ @@ @ ",
};

// The title, columns 20 to 57 of rows 8 to 12.
constexpr std::array<std::string_view, 5> kTitleArt = {
    "@ @  @  @@  @@@ @@@ @ @ @@ @ @ @@@  @ ",
    "@ @ @ @ @ @  @  @ @ @ @ @  @@@   @ @ @",
    "@@  @@@ @@   @  @ @ @ @ @@ @@@  @  @@@",
    "@ @ @ @ @ @  @  @ @ @ @ @  @@@ @   @ @",
    "@ @ @ @ @ @  @  @@@  @  @@ @ @ @@@ @ @",
};

}  // namespace

NextScreen runOpening(Game& game) {
  Console& c = game.console;
  c.clearScreen();
  for (std::size_t i = 0; i < kMakerArt.size(); ++i) {
    c.moveCursor(8 + static_cast<int>(i), 9);
    const bool last = i + 1 == kMakerArt.size();
    c.printText(kMakerArt[i], !last);
    if (last) {
      c.printText("  ", false);
      c.printText("", true);  // the maker line
    }
  }
  c.pauseSeconds(2);
  c.clearScreen();
  c.moveCursor(7, 7);
  c.printText("Apresenta", true);
  c.moveCursor(13, 7);
  c.printText("O MAIS REAL JOGO DE F1 NO ESTILO MANAGER !", true);
  c.pauseSeconds(3);
  return {runTitleMenu};
}

NextScreen runTitleMenu(Game& game) {
  Console& c = game.console;
  c.clearScreen();
  c.setColors(4, 0);
  for (std::size_t i = 0; i < kTitleArt.size(); ++i) {
    c.moveCursor(8 + static_cast<int>(i), 20);
    c.printText(kTitleArt[i], true);
  }
  c.moveCursor(13, 20);
  c.printText("KARTOVENZA - Temporada 2002 - Versão 1.5"_cp, true);
  c.setColors(1, 0);
  c.moveCursor(18, 25);
  c.printText("(1) - Iniciar", true);
  c.moveCursor(19, 25);
  c.printText("(2) - Ajuda", true);
  c.moveCursor(20, 25);
  c.printText("(3) - Sair", true);
  c.setColors(7, 0);
  c.moveCursor(22, 25);
  const float answer = c.readNumber("Pressione o nº e ENTER :"_cp);
  if (selects(answer, 1)) return {runNameEntry};
  if (selects(answer, 2)) return {runHelpScreen};
  if (selects(answer, 3)) return kEndOfProgram;
  return {runTitleMenu};
}

NextScreen runHelpScreen(Game& game) {
  Console& c = game.console;
  c.clearScreen();
  c.moveCursor(7, 7);
  c.printText("Bem vindo ao mundo da F1!", true);
  c.moveCursor(9, 7);
  c.printText("Seja um bem-sucedido empresário da F1, e leve sua"_cp, true);
  c.moveCursor(10, 7);
  c.printText("equipe ao topo do pódium e da fama !"_cp, true);
  c.moveCursor(12, 7);
  c.printText("Bons Negócios !"_cp, true);
  c.moveCursor(20, 7);
  c.printText("Pressione ENTER !", true);
  c.waitForKey();
  return {runOpening};
}

NextScreen runNameEntry(Game& game) {
  Console& c = game.console;
  c.clearScreen();
  c.moveCursor(5, 5);
  game.career.managerName = c.readText("Digite seu nome: ");
  c.moveCursor(10, 5);
  game.career.teamName = c.readText("Nome da sua equipe: ");
  return {game.routes.mainMenu};
}

NextScreen runMainMenu(Game& game) {
  Console& c = game.console;
  const CareerState& career = game.career;
  c.clearScreen();
  c.setColors(7, 0);
  const Text edge(22, '@');
  const Text side = "@" + Text(20, ' ') + "@";
  c.moveCursor(10, 15);
  c.printText(edge, true);
  for (int row = 11; row <= 15; ++row) {
    c.moveCursor(row, 15);
    c.printText(side, true);
  }
  c.moveCursor(16, 15);
  c.printText(edge, true);
  c.moveCursor(12, 17);
  c.printText(" (1) - CORRIDA", true);
  c.moveCursor(13, 17);
  c.printText(" (2) - EQUIPE", true);
  c.moveCursor(14, 17);
  c.printText(" (3) - SAIR", true);

  c.moveCursor(8, 40);
  c.printText("Manager ", false);
  c.setColors(2, 0);
  c.moveCursor(8, 48);
  c.printText(career.managerName, true);
  c.setColors(7, 0);
  c.moveCursor(10, 40);
  c.printText("Equipe ", false);
  c.setColors(2, 0);
  c.moveCursor(10, 47);
  c.printText(career.teamName, true);
  c.setColors(7, 0);

  c.moveCursor(12, 40);
  c.printText("Dinheiro           ", false);
  c.printNumber(career.money, true);
  c.moveCursor(14, 40);
  c.printText("Temporada          ", false);
  c.printNumber(career.season, true);
  c.moveCursor(16, 40);
  c.printText("Pole Positions :   ", false);
  c.printNumber(career.polePositions, true);
  c.moveCursor(17, 40);
  c.printText("Vitórias :         "_cp, false);
  c.printNumber(career.wins, true);
  c.moveCursor(18, 40);
  c.printText("Temporadas ganhas: ", false);
  c.printNumber(career.seasonsWon, true);

  c.moveCursor(20, 15);
  const float answer = c.readNumber("Sua Escolha : ");
  if (selects(answer, 1)) return {game.routes.raceEntry};
  if (selects(answer, 2)) return {game.routes.teamMenu};
  if (selects(answer, 3)) return kEndOfProgram;
  return {runMainMenu};
}

}  // namespace kart
