// Opening screens, title menu, help, name entry and main menu.
#include "career/menus.h"

#include <array>

#include "console/screen_table.h"

namespace kart {
namespace {

// The maker's logo, columns 9 to 19 of rows 8 to 12. The last row goes on
// with two blanks and the maker line, which is empty, as one printed line.
constexpr std::array<ScreenLine, 5> kLogoLines = {{
    {8, 9, "@@ @  @@ @@"},
    {9, 9, "@@ @  @@ @@"},
    {10, 9, "@@ @  @@ @ "},
    {11, 9, "@@ @  @@ @@"},
    {12, 9, " @ @@ @@ @   "},
}};

// Shown on a cleared screen after the logo, for up to three seconds.
constexpr std::array<ScreenLine, 2> kPresentationLines = {{
    {7, 7, "Apresenta"},
    {13, 7, "O MAIS REAL JOGO DE F1 NO ESTILO MANAGER !"},
}};

// In red: the title, columns 20 to 57 of rows 8 to 12, and its version line.
constexpr std::array<ScreenLine, 6> kTitleLines = {{
    {8, 20, "@ @  @  @@  @@@ @@@ @ @ @@ @ @ @@@  @ "},
    {9, 20, "@ @ @ @ @ @  @  @ @ @ @ @  @@@   @ @ @"},
    {10, 20, "@@  @@@ @@   @  @ @ @ @ @@ @@@  @  @@@"},
    {11, 20, "@ @ @ @ @ @  @  @ @ @ @ @  @@@ @   @ @"},
    {12, 20, "@ @ @ @ @ @  @  @@@  @  @@ @ @ @@@ @ @"},
    {13, 20, "KARTOVENZA - Temporada 2002 - Versão 1.5"},
}};

// In blue.
constexpr std::array<ScreenLine, 3> kTitleChoices = {{
    {18, 25, "(1) - Iniciar"},
    {19, 25, "(2) - Ajuda"},
    {20, 25, "(3) - Sair"},
}};

// The text asks for ENTER, but runHelpScreen goes on at any key.
constexpr std::array<ScreenLine, 5> kHelpLines = {{
    {7, 7, "Bem vindo ao mundo da F1!"},
    {9, 7, "Seja um bem-sucedido empresário da F1, e leve sua"},
    {10, 7, "equipe ao topo do pódium e da fama !"},
    {12, 7, "Bons Negócios !"},
    {20, 7, "Pressione ENTER !"},
}};

// The box of the main menu and the choices inside it.
constexpr std::array<ScreenLine, 10> kMainMenuBox = {{
    {10, 15, "@@@@@@@@@@@@@@@@@@@@@@"},
    {11, 15, "@                    @"},
    {12, 15, "@                    @"},
    {13, 15, "@                    @"},
    {14, 15, "@                    @"},
    {15, 15, "@                    @"},
    {16, 15, "@@@@@@@@@@@@@@@@@@@@@@"},
    {12, 17, " (1) - CORRIDA"},
    {13, 17, " (2) - EQUIPE"},
    {14, 17, " (3) - SAIR"},
}};

// The career's names and figures to the right of the box.
void printCareerFigures(TextScreen& s, const CareerState& career) {
  // The names are printed apart from their labels to get their own colour, so each cursor column
  // is 40 plus the label's length: "Manager " has 8 characters and gives 48, "Equipe " has 7 and
  // gives 47. A changed label needs its column changed too.
  printAt(s, 8, 40, "Manager ");
  s.moveCursor(8, 48);
  printInColor(s, Color::Green, career.managerName, kLineEnd);
  printAt(s, 10, 40, "Equipe ");
  s.moveCursor(10, 47);
  printInColor(s, Color::Green, career.teamName, kLineEnd);
  // This label and the four below are padded to 19 characters, so that all the figures start in
  // the same column.
  printAt(s, 12, 40, "Dinheiro           ", career.money, kLineEnd);
  printAt(s, 14, 40, "Temporada          ", career.season, kLineEnd);
  printAt(s, 16, 40, "Pole Positions :   ", career.polePositions, kLineEnd);
  printAt(s, 17, 40, "Vitórias :         ", career.wins, kLineEnd);
  printAt(s, 18, 40, "Temporadas ganhas: ", career.seasonsWon, kLineEnd);
}

}  // namespace

NextScreen runOpening(Game& game) {
  Console& c = game.console;
  TextScreen& s = c.screen();
  s.clearScreen();
  printLines(s, kLogoLines);
  // A key pressed during this pause or the next ends that pause early and stays queued, so a digit
  // typed here becomes input for the title menu's prompt.
  c.pauseSeconds(2);
  s.clearScreen();
  printLines(s, kPresentationLines);
  c.pauseSeconds(3);
  return {runTitleMenu};
}

NextScreen runTitleMenu(Game& game) {
  Console& c = game.console;
  TextScreen& s = c.screen();
  s.clearScreen();
  // The colours hold until they are set again: red for the title, blue for the choices, then light
  // grey before the prompt is written.
  s.setColors(Color::Red, Color::Black);
  printLines(s, kTitleLines);
  s.setColors(Color::Blue, Color::Black);
  printLines(s, kTitleChoices);
  s.setColors(Color::LightGrey, Color::Black);
  s.moveCursor(22, 25);
  const float answer = c.readNumber("Pressione o nº e ENTER :");
  if (selects(answer, 1)) return {runNameEntry};
  if (selects(answer, 2)) return {runHelpScreen};
  if (selects(answer, 3)) return kEndOfProgram;
  // A number that was not offered, such as 4 or 1.5, matches no choice and draws the menu afresh;
  // input that is not a number is already asked again inside readNumber.
  return {runTitleMenu};
}

NextScreen runHelpScreen(Game& game) {
  Console& c = game.console;
  c.screen().clearScreen();
  printLines(c.screen(), kHelpLines);
  // The key that ends the wait is not taken from the queue; the next line input, in the title
  // menu, receives it.
  c.waitForKey();
  return {runOpening};
}

NextScreen runNameEntry(Game& game) {
  Console& c = game.console;
  TextScreen& s = c.screen();
  s.clearScreen();
  s.moveCursor(5, 5);
  // Both answers go straight into the career, where the main menu reads them; the rest of the
  // career is left as it stands.
  game.career.managerName = c.readText("Digite seu nome: ");
  s.moveCursor(10, 5);
  game.career.teamName = c.readText("Nome da sua equipe: ");
  return {game.routes.mainMenu};
}

NextScreen runMainMenu(Game& game) {
  Console& c = game.console;
  TextScreen& s = c.screen();
  s.clearScreen();
  // Set here so that the box and labels do not depend on the colours the previous screen left.
  s.setColors(Color::LightGrey, Color::Black);
  printLines(s, kMainMenuBox);
  printCareerFigures(s, game.career);
  s.moveCursor(20, 15);
  const float answer = c.readNumber("Sua Escolha : ");
  if (selects(answer, 1)) return {game.routes.raceEntry};
  if (selects(answer, 2)) return {game.routes.teamMenu};
  if (selects(answer, 3)) return kEndOfProgram;
  // Running the screen again also prints the career's figures anew.
  return {runMainMenu};
}

}  // namespace kart
