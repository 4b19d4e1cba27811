// Placeholder random source.
#include "console/random_source.h"

#include <cmath>

namespace kart {

float timeOfDaySeconds(const TimeOfDay& t) {
  long n = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
  return static_cast<float>(n / 100.0);
}
void RandomSource::reseed(double) {}
float RandomSource::nextUniform() {
  state_ = (state_ * 16598013ull + 12820163ull) % 16777216ull;
  return static_cast<float>(state_) / 16777216.0f;
}
std::int16_t RandomSource::drawInt(float span, float base) {
  double t = static_cast<double>(nextUniform()) * span + base;
  return static_cast<std::int16_t>(std::nearbyint(t));
}

}  // namespace kart
