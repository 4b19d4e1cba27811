// Race entry and strategy: three screens, the confirmation, the race set-up
// with the weather draw and the two strategy answers, and the levels.
#include "race/race_entry.h"

#include "race/race_outcome.h"
#include "race/race_tables.h"
#include "race/season_end.h"

namespace kart {
namespace {

// Races 1 to 11 have a Grand Prix; any other count keeps the last name.
void nameGrandPrix(CareerState& career) {
  for (std::size_t i = 0; i < grandPrixNames.size(); ++i) {
    if (career.raceNumber == static_cast<float>(i + 1)) career.grandPrixName = cp850(grandPrixNames[i]);
  }
}

void setWeatherText(CareerState& career) {
  for (const auto& [weather, text] : weatherTexts) {
    if (career.weather == weather) career.weatherText = Text(text);
  }
}

}  // namespace

void applyTyreRule(CareerState& career) {
  for (const TyreRuleRow& row : tyreRule) {
    if (career.tyreChoice == row.tyreChoice && career.weather == row.weather) {
      career.strategyLevel = static_cast<float>(itemLevelSum(career) / 7 + row.adjustment);
    }
  }
}

NextScreen runRaceEntry(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;

  c.clearScreen();
  c.moveCursor(10, 10);
  const float answer = c.readNumber("Deseja ir para a corrida ?  (1) - SIM / (2) - NÃO  -> "_cp);
  if (selects(answer, 2)) return {game.routes.mainMenu};
  if (!selects(answer, 1)) {
    // Never seen for long: the screen is cleared again at once.
    c.printText("Digite 1 ou 2 !", true);
    return {runRaceEntry};
  }

  c.clearScreen();
  career.raceNumber = career.raceNumber + 1;
  nameGrandPrix(career);
  if (career.raceNumber >= 12) return {runSeasonEnd};

  c.moveCursor(3, 5);
  c.printText("Grande Prêmio: "_cp, false);
  c.printText(career.grandPrixName, true);
  c.reseedFromClock();
  career.weather = c.random().drawInt(1, 1);
  setWeatherText(career);
  c.moveCursor(4, 5);
  c.printText("Condição da pista : "_cp, false);
  c.printText(career.weatherText, true);

  c.moveCursor(7, 5);
  c.printText("Número de paradas : "_cp, true);
  c.moveCursor(8, 5);
  c.printText("(1) - Uma", true);
  c.moveCursor(9, 5);
  c.printText("(2) - Duas", true);
  c.moveCursor(11, 5);
  career.stopsChoice = c.readNumber("Quantas ? ");

  c.moveCursor(13, 5);
  c.printText("Tipo de pneus :", true);
  c.moveCursor(14, 5);
  c.printText("(1) - Liso", true);
  c.moveCursor(15, 5);
  c.printText("(2) - Com Ranhuras", true);
  c.moveCursor(17, 5);
  career.tyreChoice = c.readNumber("Qual pneu ? ");

  c.moveCursor(19, 5);
  c.printText("PRONTO ! SUA ESTRATÈGIA FOI CONFIGURADA !"_cp, true);
  c.moveCursor(20, 5);
  c.printText("Pressione ENTER !", true);
  c.waitForKey();

  c.clearScreen();
  c.moveCursor(5, 5);
  c.printText("Nível do seu carro : "_cp, false);
  c.printNumber(carLevel(career), true);
  c.moveCursor(6, 5);
  c.printText("Nível do carro com sua estratégia : "_cp, false);
  applyTyreRule(career);
  c.printNumber(career.strategyLevel, true);
  return {drawRacePositions};
}

}  // namespace kart
