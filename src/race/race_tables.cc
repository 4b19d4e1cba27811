// The lookups shared by several race screens: a finishing place's prize and
// points, and the season total a contender stands for.
#include "race/race_tables.h"

namespace kart {
namespace {

// Places 1 to 6 have their own entry; every other place takes the last one.
float entryForPlace(const std::array<float, 7>& table, std::int16_t place) {
  if (place >= 1 && place <= 6) return table[static_cast<std::size_t>(place - 1)];
  return table.back();
}

}  // namespace

float prizeForPlace(std::int16_t place) { return entryForPlace(prizeTable, place); }

float pointsForPlace(std::int16_t place) { return entryForPlace(pointsTable, place); }

float& pointsOf(CareerState& career, Contender who) {
  return who.isPlayer ? career.playerPoints : career.rivalPoints[who.rival];
}

}  // namespace kart
