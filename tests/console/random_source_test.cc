// The generator, its reseed from the clock and the rounding of draws, checked
// bit for bit against known states and, for every (span, base) pair the game
// draws with, over all 2^24 values the generator can give.
#include "console/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kart {
namespace {

constexpr std::uint32_t kStates = 1u << 24;

TEST(RandomSource, FirstValuesFromTheStartingState) {
  RandomSource random;
  EXPECT_EQ(random.state(), 0x050000u);
  const float first = random.nextUniform();
  EXPECT_EQ(random.state(), 11837123u);
  EXPECT_EQ(first, 11837123.0f / 16777216.0f);
  EXPECT_NEAR(first, 0.7055475, 5e-8);
  EXPECT_NEAR(random.nextUniform(), 0.5334240, 5e-8);
  EXPECT_NEAR(random.nextUniform(), 0.5795186, 5e-8);
}

TEST(RandomSource, ReseedAtNoonAndAHalfThenDraw) {
  RandomSource random;
  random.reseed(43200.5);
  EXPECT_EQ(random.state(), 0x58F500u);
  EXPECT_EQ(random.drawInt(2, 1), 3);  // u = 13418435 / 2^24, t = 2.5997
  EXPECT_EQ(random.state(), 0xCCBFC3u);

  // The same clock value again: only the low byte, which counts draws, differs.
  random.reseed(43200.5);
  EXPECT_EQ(random.state(), 0x58F5C3u);
}

TEST(RandomSource, NextUniformAfterReseedGivesTheStateOverTwoTo24) {
  RandomSource random;
  random.reseed(43200.5);
  EXPECT_EQ(random.nextUniform(), 13418435.0f / 16777216.0f);
}

TEST(RandomSource, ReseedReplacesOnlyBits8To23) {
  struct Case {
    double x;
    std::uint32_t before;
    std::uint32_t after;
  };
  const Case cases[] = {
      {0.0, 0xABCDEF, 0x0000EF},       // midnight clears bits 8 to 23
      {43200.5, 0xFFFFFF, 0x58F5FF},   // 0x40E5 ^ 0x1810
      {-0.0, 0x123456, 0x800056},      // the sign bit is in the top word
      {1.0, 0x000000, 0x3FF000},       // 0x3FF0 ^ 0x0000
  };
  for (const auto& c : cases) {
    RandomSource random;
    random.setState(c.before);
    random.reseed(c.x);
    EXPECT_EQ(random.state(), c.after) << c.x;
  }
}

// Reseeds never touch the low byte, so after n draws it is the n-th member
// of its own sequence l <- (253 l + 195) mod 256, whatever the clock said.
TEST(RandomSource, LowByteCountsDrawsAcrossReseeds) {
  RandomSource random;
  std::uint32_t low = 0;
  for (int draw = 0; draw < 600; ++draw) {
    random.reseed(draw * 37.25);
    random.nextUniform();
    low = (low * 253 + 195) % 256;
    ASSERT_EQ(random.state() & 0xFF, low) << draw;
  }
}

TEST(TimeOfDaySeconds, ExamplesOfTheClock) {
  EXPECT_EQ(timeOfDaySeconds({0, 0, 0, 0}), 0.0f);
  EXPECT_EQ(timeOfDaySeconds({12, 0, 0, 50}), 43200.5f);
  EXPECT_EQ(timeOfDaySeconds({9, 6, 8, 0}), 32768.0f);
  EXPECT_EQ(timeOfDaySeconds({23, 59, 59, 99}), 86399.9921875f);
}

// Every reading of the day is the nearest single to N / 100, ties to even,
// judged exactly: 100 times a single below 2^17 is exact in double.
TEST(TimeOfDaySeconds, EveryHundredthIsTheNearestSingle) {
  for (int n = 0; n < 8640000; ++n) {
    const TimeOfDay time{n / 360000, n / 6000 % 60, n / 100 % 60, n % 100};
    const float seconds = timeOfDaySeconds(time);
    const double error = std::fabs(100.0 * seconds - n);
    const double below = std::fabs(100.0 * std::nextafter(seconds, -1.0f) - n);
    const double above = std::fabs(100.0 * std::nextafter(seconds, 1e6f) - n);
    ASSERT_LE(error, below) << n;
    ASSERT_LE(error, above) << n;
    if (error == below || error == above) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(seconds) % 2, 0u) << n;
    }
  }
}

TEST(DrawInt, HalvesGoToTheEvenNeighbour) {
  struct Case {
    float u, span, base;
    int result;
  };
  const Case cases[] = {
      {0.25f, 2, 1, 2},  // t = 1.5
      {0.75f, 2, 1, 2},  // t = 2.5
      {0.5f, 1, 1, 2},   // t = 1.5
      {0.0f, 10, 10, 10},
      {0.0499f, 10, 10, 10},
      {0.96f, 10, 10, 20},
      {16777215.0f / 16777216.0f, 10, 10, 20},
      {0.125f, 4, 0, 0},  // t = 0.5
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drawIntFromUniform(c.u, c.span, c.base), c.result) << c.u << " " << c.span << " " << c.base;
  }
}

// drawInt must round the generator's own next value, not some other one.
TEST(DrawInt, DrawsTheNextUniformValue) {
  RandomSource drawing;
  RandomSource reference;
  for (int i = 0; i < 1000; ++i) {
    const float u = reference.nextUniform();
    ASSERT_EQ(drawing.drawInt(6, 5), drawIntFromUniform(u, 6, 5)) << i;
  }
}

struct EndCounts {
  float span, base;
  std::uint32_t low, high;  // how many of the 2^24 values give base and base + span
};

class DrawIntShares : public testing::TestWithParam<EndCounts> {};

// Over every value u can take, the ends take half-width intervals and the
// values between full ones, each within 1 of its nominal share.
TEST_P(DrawIntShares, ExactCountsOverAllValues) {
  const EndCounts& pair = GetParam();
  std::array<std::uint32_t, 32> counts{};
  std::uint32_t outside = 0;
  for (std::uint32_t k = 0; k < kStates; ++k) {
    const int value = drawIntFromUniform(static_cast<float>(k) / 16777216.0f, pair.span, pair.base);
    if (value >= 0 && value < static_cast<int>(counts.size())) ++counts[static_cast<std::size_t>(value)];
    else ++outside;
  }
  const int base = static_cast<int>(pair.base);
  const int top = base + static_cast<int>(pair.span);
  std::uint32_t inRange = 0;
  for (int value = base; value <= top; ++value) inRange += counts[static_cast<std::size_t>(value)];
  ASSERT_EQ(inRange, kStates) << outside << " values outside " << base << " to " << top;
  EXPECT_EQ(counts[static_cast<std::size_t>(base)], pair.low);
  EXPECT_EQ(counts[static_cast<std::size_t>(top)], pair.high);
  const double nominal = kStates / pair.span;
  for (int value = base + 1; value < top; ++value) {
    EXPECT_LE(std::fabs(counts[static_cast<std::size_t>(value)] - nominal), 1.0) << value;
  }
}

INSTANTIATE_TEST_SUITE_P(PairsOfTheGame, DrawIntShares,
                         testing::Values(EndCounts{1, 1, 8388608, 8388608}, EndCounts{2, 1, 4194304, 4194303},
                                         EndCounts{3, 3, 2796203, 2796202}, EndCounts{3, 4, 2796203, 2796202},
                                         EndCounts{5, 5, 1677722, 1677721}, EndCounts{6, 1, 1398102, 1398101},
                                         EndCounts{6, 5, 1398102, 1398101}, EndCounts{8, 8, 1048577, 1048576},
                                         EndCounts{10, 10, 838861, 838860}));

}  // namespace
}  // namespace kart
