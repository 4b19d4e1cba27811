// Race entry and strategy: three screens, the confirmation, the race set-up
// with the weather draw and the two strategy answers, and the levels.
#include "race/race_entry.h"

#include <algorithm>
#include <array>

#include "console/screen_table.h"
#include "race/race_outcome.h"
#include "race/race_tables.h"
#include "race/season_end.h"

namespace kart {
namespace {

// The entry after the last Grand Prix of the calendar ends the season.
constexpr float kSeasonEndEntry = static_cast<float>(grandPrixNames.size() + 1);

constexpr std::array<ScreenLine, 3> kStopsLines = {{
    {7, 5, "Número de paradas : "},
    {8, 5, "(1) - Uma"},
    {9, 5, "(2) - Duas"},
}};

constexpr std::array<ScreenLine, 3> kTyreLines = {{
    {13, 5, "Tipo de pneus :"},
    {14, 5, "(1) - Liso"},
    {15, 5, "(2) - Com Ranhuras"},
}};

constexpr std::array<ScreenLine, 2> kReadyLines = {{
    {19, 5, "PRONTO ! SUA ESTRATÈGIA FOI CONFIGURADA !"},
    {20, 5, "Pressione ENTER !"},
}};

// Races 1 to 11 have a Grand Prix; any other count keeps the last name.
void nameGrandPrix(CareerState& career) {
  for (std::size_t i = 0; i < grandPrixNames.size(); ++i) {
    if (career.raceNumber == static_cast<float>(i + 1)) career.race.grandPrixName = cp850(grandPrixNames[i]);
  }
}

void setWeatherText(RaceFigures& race) {
  for (const auto& [weather, text] : weatherTexts) {
    if (race.weather == weather) race.weatherText = cp850(text);
  }
}

float askToRace(Console& c) {
  c.screen().clearScreen();
  c.screen().moveCursor(10, 10);
  return c.readNumber("Deseja ir para a corrida ?  (1) - SIM / (2) - NÃO  -> ");
}

// The Grand Prix, the weather drawn for it, and the two strategy answers.
void showSetUp(Console& c, RaceFigures& race) {
  TextScreen& s = c.screen();
  printAt(s, 3, 5, "Grande Prêmio: ", race.grandPrixName, kLineEnd);
  c.reseedFromClock();
  race.weather = c.random().drawInt(1, 1);
  setWeatherText(race);
  printAt(s, 4, 5, "Condição da pista : ", race.weatherText, kLineEnd);
  printLines(s, kStopsLines);
  s.moveCursor(11, 5);
  race.stopsChoice = c.readNumber("Quantas ? ");
  printLines(s, kTyreLines);
  s.moveCursor(17, 5);
  race.tyreChoice = c.readNumber("Qual pneu ? ");
  printLines(s, kReadyLines);
  c.waitForKey();
}

void showLevels(TextScreen& s, CareerState& career) {
  s.clearScreen();
  printAt(s, 5, 5, "Nível do seu carro : ", carLevel(career), kLineEnd);
  applyTyreRule(career);
  printAt(s, 6, 5, "Nível do carro com sua estratégia : ", career.race.strategyLevel, kLineEnd);
}

}  // namespace

Text grandPrixNameAtMainMenu(float raceNumber, bool aSeasonEnded) {
  CareerState career;
  if (aSeasonEnded) career.raceNumber = static_cast<float>(grandPrixNames.size());
  nameGrandPrix(career);
  career.raceNumber = raceNumber;
  nameGrandPrix(career);
  return career.race.grandPrixName;
}

void applyTyreRule(CareerState& career) {
  for (const TyreRuleRow& row : tyreRule) {
    if (career.race.tyreChoice == row.tyreChoice && career.race.weather == row.weather) {
      career.race.strategyLevel = strategyLevelFor(itemLevelMean(career), row);
    }
  }
}

float strategyLevelFor(double itemLevelMean, const TyreRuleRow& row) {
  return static_cast<float>(itemLevelMean + row.adjustment);
}

std::vector<float> strategyLevelsFor(std::span<const double> carLevelSums) {
  std::vector<float> levels;
  for (double sum : carLevelSums) {
    for (const TyreRuleRow& row : tyreRule) {
      levels.push_back(strategyLevelFor(sum / static_cast<double>(kCarSlots.size()), row));
    }
  }
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

NextScreen runRaceEntry(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;

  const float answer = askToRace(c);
  if (selects(answer, 2)) return {game.routes.mainMenu};
  if (!selects(answer, 1)) {
    // Never seen for long: the screen is cleared again at once.
    print(c.screen(), "Digite 1 ou 2 !", kLineEnd);
    return {runRaceEntry};
  }

  c.screen().clearScreen();
  career.raceNumber = career.raceNumber + 1;
  nameGrandPrix(career);
  if (career.raceNumber >= kSeasonEndEntry) return {runSeasonEnd};

  showSetUp(c, career.race);
  showLevels(c.screen(), career);
  return {drawRacePositions};
}

}  // namespace kart
