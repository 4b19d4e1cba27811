// Feeds arbitrary lines to the typed-number rule. Beyond not crashing, every answer
// must be one line input can act on: an accepted value is finite and never a
// negative zero, a refusal carries no value, only Overflow and Type mismatch
// have a message, and blanks before or after the line change nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/typed_answer.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kart::TypedNumber;
  using Outcome = TypedNumber::Outcome;
  const kart::TextView line(data, size);

  const TypedNumber result = kart::parseTypedNumber(line);
  if (result.outcome == Outcome::Accepted) {
    require(std::isfinite(result.value));
    require(result.value != 0 || !std::signbit(result.value));
  } else {
    require(result.value == 0);
  }
  const bool hasMessage = !kart::typedNumberMessage(result.outcome).empty();
  require(hasMessage == (result.outcome == Outcome::Overflow || result.outcome == Outcome::TypeMismatch));

  require(kart::parseTypedNumber(line) == result);
  require(kart::parseTypedNumber(kart::cp850(" \t") + kart::Text(line)) == result);
  require(kart::parseTypedNumber(kart::Text(line) + kart::cp850("\n ")) == result);
  return 0;
}
