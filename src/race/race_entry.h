// Race entry: confirmation, Grand Prix, weather and the pit strategy.
#pragma once

#include "career/screen_flow.h"

namespace kart {

NextScreen runRaceEntry(Game& game);

}  // namespace kart
