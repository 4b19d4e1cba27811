// The race report: the positions revealed after short pauses, the race
// statistics, the pole and win counts, then the prize and the season points
// at the top of the screen on which the race's places follow.
#pragma once

#include <vector>

#include "career/screen_flow.h"

namespace kart {

NextScreen runRaceReport(Game& game);

// The tyre-type texts the report can leave after this tyre answer: the
// answer's own, or for another answer the one of any earlier race, or none.
std::vector<Text> tyreTypeTextsAfter(float tyreChoice);

}  // namespace kart
