// The game's only source of chance. The generator, the reseed from the clock
// and the rounding of draws are fixed bit for bit, so that one clock reading
// and one draw count give the same weather, grid and rival places on every
// machine.
#include "console/random_source.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace kart {

float timeOfDaySeconds(const TimeOfDay& time) {
  const long hundredths = ((time.hours * 60L + time.minutes) * 60L + time.seconds) * 100L + time.hundredths;
  // Rounding twice, to double and then to single, is safe here: N / 100 below
  // 86400 is never close enough to a point halfway between two singles for
  // the double's error to carry it onto one, and where it is exactly on one
  // both conversions break the tie to even.
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

void RandomSource::reseed(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint32_t top = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
  const std::uint32_t next = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
  // The low byte stays: it counts the draws made since the program started.
  state_ = ((top ^ next) << 8) | (state_ & 0xFF);
}

float RandomSource::nextUniform() {
  state_ = static_cast<std::uint32_t>((std::uint64_t{state_} * 16598013u + 12820163u) % 16777216u);
  // A 24-bit state divided by 2^24 is exact in single precision.
  return static_cast<float>(state_) / 16777216.0f;
}

std::int16_t drawIntFromUniform(float u, float span, float base) {
  // u has 24 significant bits and the game's spans and bases are small whole
  // numbers, so the double result is exact and a tie is a true tie.
  const double t = static_cast<double>(u) * static_cast<double>(span) + static_cast<double>(base);
  double rounded = std::floor(t);
  const double fraction = t - rounded;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0)) rounded += 1;
  // Arguments the game never passes must still not give an undefined
  // conversion.
  if (!(rounded >= -32768.0)) return -32768;
  if (rounded > 32767.0) return 32767;
  return static_cast<std::int16_t>(rounded);
}

std::int16_t RandomSource::drawInt(float span, float base) {
  return drawIntFromUniform(nextUniform(), span, base);
}

}  // namespace kart
