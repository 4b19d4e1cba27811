// The career record: its start, the car level and the new-season reset.
#include "career/career_state.h"

#include <limits>

#include <gtest/gtest.h>

namespace kart {
namespace {

// A new record has every car part at level 0, so the car level is exactly 0 too.
TEST(CareerState, NewRecord) {
  const CareerState c;
  EXPECT_EQ(c.money, 225000);
  EXPECT_EQ(c.season, 2002.0f);
  EXPECT_EQ(carLevel(c), 0.0f);
  EXPECT_TRUE(c.managerName.empty());
  EXPECT_EQ(c.rivalPoints, (std::array<float, kRivalCount>{}));
}

// Levels are compared exactly, so the seven parts must be summed before one division:
// 6+6+20+11+5+4+4 = 56, and 56/7 = 8. Dividing each part first would round seven times and could
// miss the last bit.
TEST(CareerState, CarLevelRoundsTheSumOnce) {
  struct Case {
    std::array<float, 7> levels;
    float level;
  };
  for (const Case& c : {
           Case{{5.5f, 0, 0, 0, 0, 0, 0}, 5.5f / 7},
           Case{{6, 6, 20, 11, 5, 4, 4}, 8.0f},
           Case{{6, 10.5f, 35, 20, 5, 4, 4}, static_cast<float>(84.5 / 7)},
       }) {
    CareerState s;
    for (std::size_t i = 0; i < 7; ++i) (s.*kCarSlots[i]).level = c.levels[i];
    EXPECT_EQ(carLevel(s), c.level);
  }
}

TEST(CareerState, NewSeasonResetsPointsAndRaceOnly) {
  CareerState c;
  c.playerPoints = 40;
  c.rivalPoints.fill(12);
  c.raceNumber = 12;
  c.money = 5;
  c.wins = 3;
  c.championName = "Ana"_cp;
  c.race.strategyLevel = 7.5f;
  // Copied before the reset and compared whole, so a change to any field not listed below, such as
  // money or wins, fails the test.
  CareerState want = c;
  startNewSeason(c);
  want.playerPoints = 0;
  want.rivalPoints.fill(0);
  want.raceNumber = 0;
  want.season = 2003;
  EXPECT_EQ(c, want);
}

TEST(CareerState, MoneyIsHeldAtTheEndsOfItsRange) {
  CareerState c;
  c.money = std::numeric_limits<std::int32_t>::min() + 10;
  // The plain sum would pass the 32-bit minimum by 699990, which is undefined for signed integers.
  addMoney(c, -700000);
  EXPECT_EQ(c.money, std::numeric_limits<std::int32_t>::min());
  c.money = std::numeric_limits<std::int32_t>::max() - 1;
  addMoney(c, 200000);
  EXPECT_EQ(c.money, std::numeric_limits<std::int32_t>::max());
  // Reaching the limit does not stick: the next change counts from it.
  addMoney(c, -1);
  EXPECT_EQ(c.money, std::numeric_limits<std::int32_t>::max() - 1);
}

}  // namespace
}  // namespace kart
