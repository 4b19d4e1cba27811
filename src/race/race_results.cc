// Rival field and standings. The list is printed below the prize and points
// of the report, on the same screen; the standings follow on their own.
#include "race/race_results.h"

#include "race/race_tables.h"

namespace kart {
namespace {

Text& slot(CareerState& career, int place) { return career.resultSlots[static_cast<std::size_t>(place - 1)]; }

// Where each place is revealed: its label, then a second later the name.
struct PlaceLine {
  int row;
  int column;
  std::string_view label;
  bool green;
};
constexpr std::array<PlaceLine, 6> kPlaceLines = {{
    {16, 6, "VENCEDOR -> ", true},
    {17, 6, "SEGUNDO  -> ", true},
    {18, 6, "TERCEIRO -> ", true},
    {16, 35, "QUARTO  -> ", false},
    {17, 35, "QUINTO  -> ", false},
    {18, 35, "SEXTO   -> ", false},
}};

}  // namespace

SlotDraws drawSlots(Console& console) {
  console.reseedFromClock();
  SlotDraws draws{};
  for (auto& draw : draws) draw = console.random().drawInt(2, 1);
  return draws;
}

void fillResultSlots(CareerState& career, const SlotDraws& draws) {
  for (int place = 1; place <= 6; ++place) {
    if (career.finishPosition == place) {
      slot(career, place) = career.managerName;
      continue;
    }
    const auto& choices = rivalSlotTable[static_cast<std::size_t>(place - 1)];
    const SlotDriver& driver = choices[static_cast<std::size_t>(draws[static_cast<std::size_t>(place - 1)] - 1)];
    slot(career, place) = Text(driver.text);
    if (driver.scorer) {
      float& total = career.rivalPoints[*driver.scorer];
      total = total + pointsForPlace(static_cast<std::int16_t>(place));
    }
  }
}

void applyDuplicateFixUps(CareerState& career) {
  for (const DuplicateFixUp& fixUp : duplicateFixUps) {
    if (slot(career, fixUp.place) != slot(career, fixUp.otherPlace)) continue;
    if (fixUp.loser) {
      float& total = career.rivalPoints[*fixUp.loser];
      total = total - fixUp.pointsTaken;
    }
    if (!fixUp.rename.empty()) slot(career, fixUp.otherPlace) = Text(fixUp.rename);
  }
}

NextScreen runRaceResults(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;

  fillResultSlots(career, drawSlots(c));
  applyDuplicateFixUps(career);

  for (std::size_t i = 0; i < kPlaceLines.size(); ++i) {
    const PlaceLine& line = kPlaceLines[i];
    c.moveCursor(line.row, line.column);
    c.printText(line.label, false);
    c.pauseSeconds(1);
    if (line.green) c.setColors(2, 0);
    c.printText(career.resultSlots[i], true);
    if (line.green) c.setColors(7, 0);
  }
  c.waitForKey();

  c.clearScreen();
  c.moveCursor(5, 10);
  c.setColors(2, 0);
  c.printText("CLASSIFICAÇÃO"_cp, true);
  c.setColors(7, 0);
  c.moveCursor(8, 10);
  c.printText(career.managerName, false);
  c.printText(" seu total de pontos é "_cp, false);
  c.printNumber(career.playerPoints, true);
  for (const StandingsRow& row : standingsRows) {
    c.moveCursor(row.row, row.column);
    c.printText(row.label, false);
    c.pauseSeconds(1);
    c.printNumber(row.total ? career.rivalPoints[*row.total] : 0.0f, true);
  }
  c.waitForKey();

  addMoney(career, static_cast<std::int64_t>(career.prize));
  return {game.routes.mainMenu};
}

}  // namespace kart
