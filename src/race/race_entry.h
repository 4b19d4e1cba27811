// Race entry: the confirmation, the Grand Prix of the race, the weather and
// the player's pit strategy, and the strategy level from which the race
// outcome is drawn. The twelfth entry of a season leads to the season end.
#pragma once

#include <span>
#include <vector>

#include "career/screen_flow.h"
#include "race/race_tables.h"

namespace kart {

NextScreen runRaceEntry(Game& game);

// Sets strategyLevel from the item levels, the tyre answer and the weather;
// a tyre answer other than 1 or 2 leaves it as it was.
void applyTyreRule(CareerState& career);
// The Grand Prix name a main menu shows the record with: that of the last
// race run, or before the first race of a season, the last race's of the
// season before, if there was one.
Text grandPrixNameAtMainMenu(float raceNumber, bool aSeasonEnded);

// The level of one row of the tyre rule for a car: rounded to single once.
float strategyLevelFor(double itemLevelMean, const TyreRuleRow& row);

// Every level the tyre rule gives to the cars whose seven item levels add up
// to one of these sums, sorted; a career that has not raced yet holds 0.
std::vector<float> strategyLevelsFor(std::span<const double> carLevelSums);

}  // namespace kart
