// The race outcome: which band each strategy level falls in, the positions
// drawn there from a known clock, and the ranges each band can give.
#include "race/race_outcome.h"

#include <cmath>

#include <gtest/gtest.h>

#include "race/race_report.h"
#include "race/race_support.h"

namespace kart {
namespace {

using testing::Harness;

struct BandCase {
  float level;
  std::int16_t grid;
  std::int16_t finish;
};

float justBelow(float bound) { return std::nextafter(bound, -100.0f); }

// A fresh generator (low byte 0) reseeded at 12:00:00.50 = 43200.5 is in
// state 0x58F500; its first two values are u1 = 0xCCBFC3 / 2^24 = 0.7998011
// and u2 = 0x042B7A / 2^24 = 0.0162884. Each band turns them into
// round(u * span + base) for its grid and finish draws.
TEST(RaceOutcome, BandBoundsAndTheirDraws) {
  const BandCase cases[] = {
      {9.5f, 1, 1},                 // band 1: certain
      {12.07143f, 1, 1},
      {justBelow(9.5f), 3, 1},      // band 2: 2.5996 -> 3, 1.0326 -> 1
      {8.2f, 3, 1},
      {7.5f, 3, 1},
      {justBelow(7.5f), 6, 1},      // band 3: 5.7988 -> 6, 1.0977 -> 1
      {6.5f, 6, 1},
      {justBelow(6.5f), 5, 4},      // band 4: 5.3994 -> 5, 4.0489 -> 4
      {5.5f, 5, 4},
      {justBelow(5.5f), 9, 5},      // band 5: 8.9990 -> 9, 5.0977 -> 5
      {4.2f, 9, 5},
      {justBelow(4.2f), 14, 8},     // band 6: 14.398 -> 14, 8.1303 -> 8
      {2.5f, 14, 8},
      {justBelow(2.5f), 18, 10},    // band 7: 17.998 -> 18, 10.163 -> 10
      {0.2f, 18, 10},
      {0, 18, 10},
      {-1, 18, 10},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.level);
    Harness h;
    h.career.race.strategyLevel = c.level;
    EXPECT_EQ(drawRacePositions(h.game), NextScreen{runRaceReport});
    EXPECT_EQ(h.career.race.gridPosition, c.grid);
    EXPECT_EQ(h.career.race.finishPosition, c.finish);
  }
}

TEST(RaceOutcome, OnlyTheBestBandLeavesTheGeneratorAlone) {
  Harness best;
  best.career.race.strategyLevel = 9.5f;
  drawRacePositions(best.game);
  EXPECT_EQ(best.timeOfDay.reads, 0);
  EXPECT_EQ(best.console.random().state(), RandomSource::kInitialState);

  Harness other;
  other.career.race.strategyLevel = justBelow(9.5f);
  drawRacePositions(other.game);
  EXPECT_EQ(other.timeOfDay.reads, 1);
  // Two values after the reseed: the low byte is the second member of its
  // sequence, (0xC3 * 0xFD + 0xC3) mod 256 = 0x7A.
  EXPECT_EQ(other.console.random().state() & 0xFF, 0x7Au);
}

TEST(RaceOutcome, ReseedsFromTheClockBeforeDrawing) {
  // At midnight the reseed clears bits 8 to 23: from state 0 the first value
  // is 0xC39EC3 / 2^24 = 0.7641, in band 7 round(17.641) = 18.
  Harness h;
  h.console.random().setState(0x123400);
  testing::setClock(h, 0, 0, 0, 0);
  h.career.race.strategyLevel = -1;
  drawRacePositions(h.game);
  EXPECT_EQ(h.career.race.gridPosition, 18);
}

// The ends of each band's ranges, from the smallest and the largest u; the
// best band's span of 0 gives its bases whatever u is.
TEST(RaceOutcome, BandRangesMatchTheirPositions) {
  struct Range {
    std::int16_t gridLow, gridHigh, finishLow, finishHigh;
  };
  const Range ranges[] = {{1, 1, 1, 1},  {1, 3, 1, 3},  {1, 7, 1, 7},    {3, 6, 4, 7},
                          {5, 10, 5, 11}, {8, 16, 8, 16}, {10, 20, 10, 20}};
  ASSERT_EQ(std::size(ranges), outcomeBands.size());
  const float largest = 1.0f - 1.0f / 16777216.0f;
  for (std::size_t i = 0; i < outcomeBands.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const OutcomeBand& band = outcomeBands[i];
    EXPECT_EQ(drawIntFromUniform(0, band.grid.span, band.grid.base), ranges[i].gridLow);
    EXPECT_EQ(drawIntFromUniform(largest, band.grid.span, band.grid.base), ranges[i].gridHigh);
    EXPECT_EQ(drawIntFromUniform(0, band.finish.span, band.finish.base), ranges[i].finishLow);
    EXPECT_EQ(drawIntFromUniform(largest, band.finish.span, band.finish.base), ranges[i].finishHigh);
  }
}

TEST(RaceOutcome, LevelBelowEveryBoundCountsInTheLastBand) {
  EXPECT_EQ(&outcomeBandFor(-5), &outcomeBands.back());
  EXPECT_EQ(&outcomeBandFor(std::nanf("")), &outcomeBands.back());
}

}  // namespace
}  // namespace kart
