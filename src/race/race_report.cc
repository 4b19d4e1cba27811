// Race report and prize. The prize is only shown here; it reaches the money
// when the standings have been seen.
#include "race/race_report.h"

#include "race/race_results.h"
#include "race/race_tables.h"

namespace kart {
namespace {

// An answer other than 1 or 2 keeps the text of the last race that had one.
void setTyreTypeText(CareerState& career) {
  for (const auto& [tyreChoice, text] : tyreTypeTexts) {
    if (career.tyreChoice == tyreChoice) career.tyreTypeText = Text(text);
  }
}

// The report's values are green; everything around them light grey.
void printGreen(Console& c, std::string_view text) {
  c.setColors(2, 0);
  c.printText(text, true);
  c.setColors(7, 0);
}

void printGreen(Console& c, std::int16_t position) {
  c.setColors(2, 0);
  c.printNumber(position, true);
  c.setColors(7, 0);
}

}  // namespace

NextScreen runRaceReport(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;

  c.clearScreen();
  c.moveCursor(7, 6);
  c.printText("MANAGER : ", false);
  printGreen(c, career.managerName);
  c.moveCursor(8, 6);
  c.printText("EQUIPE : ", false);
  printGreen(c, career.teamName);
  c.moveCursor(10, 6);
  c.printText("Sua Colocação na largada é: "_cp, false);
  c.pauseSeconds(2);
  printGreen(c, career.gridPosition);
  c.moveCursor(12, 6);
  c.printText("Sua Colocação final é: "_cp, false);
  c.pauseSeconds(3);
  printGreen(c, career.finishPosition);

  c.moveCursor(14, 6);
  c.printText("ESTATíSTICAS"_cp, true);
  c.moveCursor(16, 6);
  c.printText("Nº de paradas : "_cp, false);
  c.printNumber(career.stopsChoice, true);
  c.moveCursor(17, 6);
  c.printText("Marca de pneus : ", false);
  c.printText(career.tyres.name, true);
  c.moveCursor(18, 6);
  c.printText("Condição Climática : "_cp, false);
  c.printText(career.weatherText, true);
  c.moveCursor(19, 6);
  c.printText("Tipo de Pneu : ", false);
  setTyreTypeText(career);
  c.printText(career.tyreTypeText, true);
  c.moveCursor(21, 6);
  c.printText("Pressione ENTER !", true);
  if (career.gridPosition == 1) career.polePositions = career.polePositions + 1;
  if (career.finishPosition == 1) career.wins = career.wins + 1;
  c.waitForKey();

  c.clearScreen();
  c.moveCursor(10, 6);
  c.printText("Prêmio : "_cp, false);
  career.prize = prizeForPlace(career.finishPosition);
  c.printNumber(career.prize, true);
  c.moveCursor(12, 6);
  c.printText("Seu Total de Pontos : ", false);
  career.playerPoints = career.playerPoints + pointsForPlace(career.finishPosition);
  c.printNumber(career.playerPoints, true);
  c.moveCursor(14, 6);
  c.printText("COLOCAÇÃO"_cp, true);
  return {runRaceResults};
}

}  // namespace kart
