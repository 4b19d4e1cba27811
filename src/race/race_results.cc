// Rival field and standings. The list is printed below the prize and points
// of the report, on the same screen; the standings follow on their own.
#include "race/race_results.h"

#include <algorithm>
#include <limits>
#include <map>

#include "console/screen_table.h"
#include "race/race_tables.h"

namespace kart {
namespace {

// Turns a place counted from 1 into an index counted from 0, so place 1 is resultSlots[0]. It
// returns a reference, so assigning to slot() writes into the career; place must be 1 to 6, as
// nothing here checks it.
Text& slot(CareerState& career, int place) { return career.race.resultSlots[static_cast<std::size_t>(place - 1)]; }

// Where each place is revealed: its label, then a second later the name in
// the place's colour.
struct PlaceLine {
  int row;
  int column;
  std::string_view label;
  Color color;
};
// Entry i labels resultSlots[i], so the order must stay that of the places, first to sixth.
constexpr std::array<PlaceLine, 6> kPlaceLines = {{
    {16, 6, "VENCEDOR -> ", Color::Green},
    {17, 6, "SEGUNDO  -> ", Color::Green},
    {18, 6, "TERCEIRO -> ", Color::Green},
    {16, 35, "QUARTO  -> ", Color::LightGrey},
    {17, 35, "QUINTO  -> ", Color::LightGrey},
    {18, 35, "SEXTO   -> ", Color::LightGrey},
}};

// Below the prize and points of the report, on the same screen.
void revealPlaces(Console& c, const RaceFigures& race) {
  for (std::size_t i = 0; i < kPlaceLines.size(); ++i) {
    const PlaceLine& line = kPlaceLines[i];
    printAt(c.screen(), line.row, line.column, line.label);
    c.pauseSeconds(1);
    printInColor(c.screen(), line.color, race.resultSlots[i], kLineEnd);
  }
}

// The season's totals in their fixed order, one per second.
void revealStandings(Console& c, const CareerState& career) {
  TextScreen& s = c.screen();
  s.clearScreen();
  s.moveCursor(5, 10);
  printInColor(s, Color::Green, "CLASSIFICAÇÃO", kLineEnd);
  printAt(s, 8, 10, career.managerName, " seu total de pontos é ", career.playerPoints, kLineEnd);
  for (const StandingsRow& row : standingsRows) {
    printAt(s, row.row, row.column, row.label);
    c.pauseSeconds(1);
    // A row without a total shows 0.
    print(s, row.total ? career.rivalPoints[*row.total] : 0.0f, kLineEnd);
  }
}

}  // namespace

SlotDraws drawSlots(Console& console) {
  console.reseedFromClock();
  SlotDraws draws{};
  // One draw of 1 to 3 for each place in order, even the one the player will take, so the number
  // of draws does not depend on the finish.
  for (auto& draw : draws) draw = console.random().drawInt(2, 1);
  return draws;
}

// Points are credited as the names are filled in, before doubles are settled, so
// applyDuplicateFixUps must follow. With a finish outside 1 to 6 the player gets no slot and
// rivals fill all six.
void fillResultSlots(CareerState& career, const SlotDraws& draws) {
  for (int place = 1; place <= 6; ++place) {
    if (career.race.finishPosition == place) {
      slot(career, place) = career.managerName;
      continue;
    }
    const auto& choices = rivalSlotTable[static_cast<std::size_t>(place - 1)];
    // Draws count from 1: place 2 with draw 3 reads rivalSlotTable[1][2].
    const SlotDriver& driver = choices[static_cast<std::size_t>(draws[static_cast<std::size_t>(place - 1)] - 1)];
    slot(career, place) = cp850(driver.text);
    // A driver without a scorer is still listed, but no total receives the points.
    if (driver.scorer) {
      float& total = career.rivalPoints[*driver.scorer];
      total = total + pointsForPlace(static_cast<std::int16_t>(place));
    }
  }
}

// Rows act in table order on the slots as they then stand, so a rename can make or undo a match
// for a later row. Run it once per race: a row that renames nothing would match again and take its
// points twice.
void applyDuplicateFixUps(CareerState& career) {
  for (const DuplicateFixUp& fixUp : duplicateFixUps) {
    if (slot(career, fixUp.place) != slot(career, fixUp.otherPlace)) continue;
    if (fixUp.loser) {
      float& total = career.rivalPoints[*fixUp.loser];
      total = total - fixUp.pointsTaken;
    }
    if (!fixUp.rename.empty()) slot(career, fixUp.otherPlace) = cp850(fixUp.rename);
  }
}

std::vector<Text> namesForPlace(int place, const Text& managerName) {
  std::vector<Text> names = {Text{}, managerName};
  for (const SlotDriver& driver : rivalSlotTable[static_cast<std::size_t>(place - 1)]) {
    names.push_back(cp850(driver.text));
  }
  for (const DuplicateFixUp& fixUp : duplicateFixUps) {
    if (fixUp.otherPlace == place && !fixUp.rename.empty()) names.push_back(cp850(fixUp.rename));
  }
  return names;
}

namespace {

// Tries every finish with every set of draws, 7 x 729 = 5103 races, each on a new career so that
// its rival points are that race's change alone. Finish 7 stands for every place below sixth.
// Lowest and highest are kept per rival, so they may come from different races.
std::array<PointsChange, kRivalCount> changesOfARace(const Text& managerName) {
  std::array<PointsChange, kRivalCount> changes;
  // Reversed extremes, so the first race replaces both.
  changes.fill({std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()});
  constexpr int kDrawCodes = 3 * 3 * 3 * 3 * 3 * 3;
  for (std::int16_t finish = 1; finish <= 7; ++finish) {
    for (int code = 0; code < kDrawCodes; ++code) {
      CareerState race;
      race.managerName = managerName;
      race.race.finishPosition = finish;
      SlotDraws draws{};
      // Reads code as six base-3 digits, lowest first: code 5 gives draws 3, 2, 1, 1, 1, 1.
      for (std::size_t place = 0, rest = static_cast<std::size_t>(code); place < draws.size(); ++place, rest /= 3) {
        draws[place] = static_cast<std::int16_t>(rest % 3 + 1);
      }
      fillResultSlots(race, draws);
      applyDuplicateFixUps(race);
      for (std::size_t i = 0; i < kRivalCount; ++i) {
        changes[i].first = std::min(changes[i].first, race.rivalPoints[i]);
        changes[i].second = std::max(changes[i].second, race.rivalPoints[i]);
      }
    }
  }
  return changes;
}

}  // namespace

// Worked out once per name by the driver texts it equals: any other name acts
// as the empty one, which no place shows.
const std::array<PointsChange, kRivalCount>& rivalPointsChangesOfARace(const Text& managerName) {
  // Later insertions leave references to a std::map's entries valid, so the returned one can be
  // kept.
  static std::map<Text, std::array<PointsChange, kRivalCount>> known;
  Text alike;
  for (const auto& place : rivalSlotTable) {
    for (const SlotDriver& driver : place) {
      if (cp850(driver.text) == managerName) alike = managerName;
    }
  }
  for (const DuplicateFixUp& fixUp : duplicateFixUps) {
    if (cp850(fixUp.rename) == managerName) alike = managerName;
  }
  auto found = known.find(alike);
  if (found == known.end()) found = known.emplace(alike, changesOfARace(alike)).first;
  return found->second;
}

NextScreen runRaceResults(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;

  // Doubles must be settled before anything is revealed, since both the places and the standings
  // show the corrected values.
  fillResultSlots(career, drawSlots(c));
  applyDuplicateFixUps(career);
  revealPlaces(c, career.race);
  c.waitForKey();
  revealStandings(c, career);
  c.waitForKey();

  addMoney(career, static_cast<std::int64_t>(career.race.prize));
  return {game.routes.mainMenu};
}

}  // namespace kart
