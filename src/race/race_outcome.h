// The race outcome: the player's grid and finishing positions, drawn in one
// step from the band that the strategy level falls in.
#pragma once

#include "career/screen_flow.h"
#include "race/race_tables.h"

namespace kart {

// The first band whose lower bound the level is not below; a level below
// every bound, which no car reaches, counts in the last band.
const OutcomeBand& outcomeBandFor(float strategyLevel);
// Whether the draw can give this position: from its base to base + span.
bool drawCanGive(const PositionDraw& draw, std::int16_t position);

// Prints nothing: sets gridPosition and finishPosition, then the report.
NextScreen drawRacePositions(Game& game);

}  // namespace kart
