// The game's only source of chance: a 24-bit linear congruential generator,
// reseeded from 16 bits of the time of day, and drawInt, which rounds
// u * span + base to the nearest integer with halves to even.
#pragma once

#include <cstdint>

namespace kart {

struct TimeOfDay {
  int hours = 0;       // 0 to 23
  int minutes = 0;     // 0 to 59
  int seconds = 0;     // 0 to 59
  int hundredths = 0;  // 0 to 99
};

// Seconds since midnight with hundredths, as the nearest single.
float timeOfDaySeconds(const TimeOfDay& time);

// The rounding of drawInt for a given uniform value u: u * span + base to the
// nearest integer, halves to even.
std::int16_t drawIntFromUniform(float u, float span, float base);

class RandomSource {
 public:
  static constexpr std::uint32_t kInitialState = 0x050000;
  static constexpr std::uint32_t kLargestState = 0xFFFFFF;  // 24 bits

  // Replaces bits 8 to 23 of the state by the XOR of the two top 16-bit words
  // of the bit pattern of x.
  void reseed(double x);
  float nextUniform();
  std::int16_t drawInt(float span, float base);

  std::uint32_t state() const { return state_; }
  void setState(std::uint32_t state) { state_ = state & kLargestState; }

 private:
  std::uint32_t state_ = kInitialState;
};

}  // namespace kart
