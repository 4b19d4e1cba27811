// The rival field and standings: the six scoring places filled by the player
// and drawn rivals, their duplicates corrected, the places and the season
// standings revealed one per second, and the race's prize paid.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "career/screen_flow.h"

namespace kart {

// One draw per place, 1 to 3, in place order.
using SlotDraws = std::array<std::int16_t, 6>;

// Reseeds and draws all six, also for the place the player holds.
SlotDraws drawSlots(Console& console);

// Puts the player or the drawn rival in each place and adds the rivals'
// points; then the duplicate corrections, in their order.
void fillResultSlots(CareerState& career, const SlotDraws& draws);
void applyDuplicateFixUps(CareerState& career);

// What one race can leave in the result slots and the rivals' totals, for
// every finishing place of the player and every draw: the names a place can
// show (or the empty one of no race yet), and the least and the most each
// rival's total can change. The manager's name counts, since the duplicate
// corrections compare names: a manager who bears a rival's name can cost
// that rival points.
std::vector<Text> namesForPlace(int place, const Text& managerName);
using PointsChange = std::pair<float, float>;
const std::array<PointsChange, kRivalCount>& rivalPointsChangesOfARace(const Text& managerName);

NextScreen runRaceResults(Game& game);

}  // namespace kart
