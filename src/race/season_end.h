// The season end: equal totals split by fixed adjustments, the champion
// chosen among four candidates, the title and its prize for the player, and
// the choice between the next season and the end of the program.
#pragma once

#include <vector>

#include "career/screen_flow.h"

namespace kart {

void applyTieAdjustments(CareerState& career);
// Names the candidate who leads each of the other three; with no single
// leader the champion of an earlier season stands. Returns whether the
// title is the player's.
bool chooseChampion(CareerState& career);
// The names chooseChampion can leave, or the empty one of no champion yet.
std::vector<Text> championNames(const Text& managerName);

NextScreen runSeasonEnd(Game& game);

}  // namespace kart
