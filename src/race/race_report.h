// The race report: the positions revealed after short pauses, the race
// statistics, the pole and win counts, then the prize and the season points
// at the top of the screen on which the race's places follow.
#pragma once

#include "career/screen_flow.h"

namespace kart {

NextScreen runRaceReport(Game& game);

}  // namespace kart
