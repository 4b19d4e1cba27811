// Drawing the player's positions by band: the best band is certain and draws
// nothing; every other band reseeds and draws the grid, then the finish, as
// the first two values after the reseed.
#include "race/race_outcome.h"

#include "race/race_report.h"

namespace kart {

const OutcomeBand& outcomeBandFor(float strategyLevel) {
  for (const OutcomeBand& band : outcomeBands) {
    if (strategyLevel >= band.lowerBound) return band;
  }
  return outcomeBands.back();
}

bool drawCanGive(const PositionDraw& draw, std::int16_t position) {
  return position >= draw.base && position <= draw.base + draw.span;
}

NextScreen drawRacePositions(Game& game) {
  CareerState& career = game.career;
  const OutcomeBand& band = outcomeBandFor(career.race.strategyLevel);
  if (!band.drawn) {
    career.race.gridPosition = static_cast<std::int16_t>(band.grid.base);
    career.race.finishPosition = static_cast<std::int16_t>(band.finish.base);
  } else {
    Console& c = game.console;
    c.reseedFromClock();
    career.race.gridPosition = c.random().drawInt(band.grid.span, band.grid.base);
    career.race.finishPosition = c.random().drawInt(band.finish.span, band.finish.base);
  }
  return {runRaceReport};
}

}  // namespace kart
