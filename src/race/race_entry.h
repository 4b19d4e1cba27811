// Race entry: the confirmation, the Grand Prix of the race, the weather and
// the player's pit strategy, and the strategy level from which the race
// outcome is drawn. The twelfth entry of a season leads to the season end.
#pragma once

#include "career/screen_flow.h"

namespace kart {

NextScreen runRaceEntry(Game& game);

// Sets strategyLevel from the item levels, the tyre answer and the weather;
// a tyre answer other than 1 or 2 leaves it as it was.
void applyTyreRule(CareerState& career);

}  // namespace kart
