// Race report and prize. The prize is only shown here; it reaches the money
// when the standings have been seen.
#include "race/race_report.h"

#include "console/screen_table.h"
#include "race/race_results.h"
#include "race/race_tables.h"

namespace kart {
namespace {

// An answer other than 1 or 2 keeps the text of the last race that had one.
void setTyreTypeText(RaceFigures& race) {
  const std::vector<Text> texts = tyreTypeTextsAfter(race.tyreChoice);
  if (texts.size() == 1) race.tyreTypeText = texts.front();
}

// The names and positions in green, revealed after 2 and 3 seconds, then
// the statistics.
void showReport(Console& c, CareerState& career) {
  TextScreen& s = c.screen();
  RaceFigures& race = career.race;
  s.clearScreen();
  printAt(s, 7, 6, "MANAGER : ");
  printInColor(s, Color::Green, career.managerName, kLineEnd);
  printAt(s, 8, 6, "EQUIPE : ");
  printInColor(s, Color::Green, career.teamName, kLineEnd);
  printAt(s, 10, 6, "Sua Colocação na largada é: ");
  c.pauseSeconds(2);
  printInColor(s, Color::Green, race.gridPosition, kLineEnd);
  printAt(s, 12, 6, "Sua Colocação final é: ");
  c.pauseSeconds(3);
  printInColor(s, Color::Green, race.finishPosition, kLineEnd);

  printAt(s, 14, 6, "ESTATíSTICAS", kLineEnd);
  printAt(s, 16, 6, "Nº de paradas : ", race.stopsChoice, kLineEnd);
  printAt(s, 17, 6, "Marca de pneus : ", career.tyres.name, kLineEnd);
  printAt(s, 18, 6, "Condição Climática : ", race.weatherText, kLineEnd);
  setTyreTypeText(race);
  printAt(s, 19, 6, "Tipo de Pneu : ", race.tyreTypeText, kLineEnd);
  printAt(s, 21, 6, "Pressione ENTER !", kLineEnd);
}

// The top of the screen on which the places follow.
void showPrizeAndPoints(TextScreen& s, CareerState& career) {
  s.clearScreen();
  career.race.prize = prizeForPlace(career.race.finishPosition);
  printAt(s, 10, 6, "Prêmio : ", career.race.prize, kLineEnd);
  career.playerPoints = career.playerPoints + pointsForPlace(career.race.finishPosition);
  printAt(s, 12, 6, "Seu Total de Pontos : ", career.playerPoints, kLineEnd);
  printAt(s, 14, 6, "COLOCAÇÃO", kLineEnd);
}

}  // namespace

std::vector<Text> tyreTypeTextsAfter(float tyreChoice) {
  for (const auto& [choice, text] : tyreTypeTexts) {
    if (tyreChoice == choice) return {cp850(text)};
  }
  std::vector<Text> kept = {Text{}};
  for (const auto& [choice, text] : tyreTypeTexts) kept.push_back(cp850(text));
  return kept;
}

NextScreen runRaceReport(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;

  showReport(c, career);
  if (career.race.gridPosition == 1) career.polePositions = career.polePositions + 1;
  if (career.race.finishPosition == 1) career.wins = career.wins + 1;
  c.waitForKey();

  showPrizeAndPoints(c.screen(), career);
  return {runRaceResults};
}

}  // namespace kart
