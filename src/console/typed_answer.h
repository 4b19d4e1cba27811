// How a typed line becomes a number or a text. The typed-number rule takes
// decimal numbers with blanks anywhere inside, &H/&O patterns, E/D exponents
// and the type characters ! # % &; the typed-text rule takes quotes and trims.
#pragma once

#include <optional>
#include <string_view>

#include "console/cp850.h"

namespace kart {

struct TypedNumber {
  enum class Outcome { Accepted, Rejected, Overflow, TypeMismatch };
  Outcome outcome = Outcome::Rejected;
  float value = 0;  // when accepted
  bool operator==(const TypedNumber&) const = default;
};

// The message line input shows before "Redo from start" for an outcome, or
// an empty view when there is none.
std::string_view typedNumberMessage(TypedNumber::Outcome outcome);

TypedNumber parseTypedNumber(TextView line);
std::optional<Text> parseTypedText(TextView line);

}  // namespace kart
