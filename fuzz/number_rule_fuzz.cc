// Feeds arbitrary lines to the number rule. Beyond not crashing, every answer
// must be one line input can act on: an accepted value is finite and never a
// negative zero, a refusal carries no value, only Overflow and Type mismatch
// have a message, and blanks before or after the line change nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/number_rule.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kart::NumberConversion;
  using Outcome = NumberConversion::Outcome;
  const kart::TextView line(data, size);

  const NumberConversion result = kart::convertNumber(line);
  if (result.outcome == Outcome::Accepted) {
    require(std::isfinite(result.value));
    require(result.value != 0 || !std::signbit(result.value));
  } else {
    require(result.value == 0);
  }
  const bool hasMessage = !kart::conversionMessage(result.outcome).empty();
  require(hasMessage == (result.outcome == Outcome::Overflow || result.outcome == Outcome::TypeMismatch));

  require(kart::convertNumber(line) == result);
  require(kart::convertNumber(kart::cp850(" \t") + kart::Text(line)) == result);
  require(kart::convertNumber(kart::Text(line) + kart::cp850("\n ")) == result);
  return 0;
}
