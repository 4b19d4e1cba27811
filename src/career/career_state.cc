// Derived figures and the new-season reset of the career record.
#include "career/career_state.h"

#include <algorithm>
#include <limits>

namespace kart {

double itemLevelMean(const CareerState& career) {
  double sum = 0;
  // Each slot is a pointer to member, applied here to this career; levels adding up to 14 give a
  // mean of 2.
  for (auto slot : kCarSlots) sum += static_cast<double>((career.*slot).level);
  return sum / static_cast<double>(kCarSlots.size());
}

float carLevel(const CareerState& career) { return static_cast<float>(itemLevelMean(career)); }

void startNewSeason(CareerState& career) {
  // Money, part levels, names and the win and pole counts carry over into the new season.
  career.playerPoints = 0;
  career.raceNumber = 0;
  career.rivalPoints.fill(0);
  career.season = career.season + 1;
}

void addMoney(CareerState& career, std::int64_t amount) {
  // Widened before adding, so 2147483647 plus 1 gives 2147483648 here and is then clamped back to
  // 2147483647.
  const std::int64_t sum = std::int64_t{career.money} + amount;
  career.money = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                                    std::numeric_limits<std::int32_t>::max()));
}

}  // namespace kart
