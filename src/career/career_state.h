// The one record of game state, kept in memory from the title menu until the
// player quits: who plays, the money and records, the seven items of the car,
// the figures of the current race and the season's points.
#pragma once

#include <array>
#include <cstdint>

#include "console/cp850.h"

namespace kart {

struct PartSlot {
  float level = 0;
  Text name;
  bool operator==(const PartSlot&) const = default;
};

// The ten rivals who score, in the order of CareerState::rivalPoints.
enum Rival : std::size_t {
  kValtermoor,
  kDorvanelli,
  kLutz,
  kOrlanza,
  kBrenwick,
  kKessberg,
  kMcArdo,
  kLehtovaar,
  kTesca,
  kDunmor,
  kRivalCount,
};

// The figures of the race now run or last run. Each race writes them as it
// goes, and nothing else does: not even a new season resets them. What a
// race leaves unwritten keeps the value of an earlier race (the strategy
// level and the tyre-type text after a tyre answer other than 1 or 2).
struct RaceFigures {
  Text grandPrixName;
  std::int16_t weather = 0;
  Text weatherText;
  float stopsChoice = 0;
  float tyreChoice = 0;
  float strategyLevel = 0;
  std::int16_t gridPosition = 0;
  std::int16_t finishPosition = 0;
  Text tyreTypeText;
  float prize = 0;
  std::array<Text, 6> resultSlots;

  bool operator==(const RaceFigures&) const = default;
};

struct CareerState {
  std::int32_t money = 225000;
  float season = 2002;
  Text managerName;
  Text teamName;
  float polePositions = 0;
  float wins = 0;
  float seasonsWon = 0;

  PartSlot tyres;
  PartSlot fuel;
  PartSlot chassis;
  PartSlot engine;
  PartSlot brakes;
  PartSlot mechanics;
  PartSlot pitEquipment;

  float raceNumber = 0;
  RaceFigures race;
  float playerPoints = 0;
  std::array<float, kRivalCount> rivalPoints{};
  Text championName;

  bool operator==(const CareerState&) const = default;
};

// The seven slots in the order in which their levels are added.
inline constexpr std::array<PartSlot CareerState::*, 7> kCarSlots = {
    &CareerState::tyres,  &CareerState::fuel,      &CareerState::chassis,      &CareerState::engine,
    &CareerState::brakes, &CareerState::mechanics, &CareerState::pitEquipment,
};

// The mean of the seven levels in double precision, from their sum, which
// is exact there.
double itemLevelMean(const CareerState& career);
// The mean of the seven levels, rounded once to single precision.
float carLevel(const CareerState& career);
void startNewSeason(CareerState& career);
// Adds to the money, holding it at the ends of the 32-bit range instead of
// letting it wrap.
void addMoney(CareerState& career, std::int64_t amount);

}  // namespace kart
