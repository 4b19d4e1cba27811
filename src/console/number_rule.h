// How a typed line becomes a number or a text. The number rule takes decimal
// numbers with blanks anywhere inside, &H/&O patterns, E/D exponents and the
// type characters ! # % &; the text rule takes quotes and trims.
#pragma once

#include <optional>
#include <string_view>

#include "console/cp850.h"

namespace kart {

struct NumberConversion {
  enum class Outcome { Accepted, Rejected, Overflow, TypeMismatch };
  Outcome outcome = Outcome::Rejected;
  float value = 0;  // when accepted
  bool operator==(const NumberConversion&) const = default;
};

// The message line input shows before "Redo from start" for an outcome, or
// an empty view when there is none.
std::string_view conversionMessage(NumberConversion::Outcome outcome);

NumberConversion convertNumber(TextView line);
std::optional<Text> convertText(TextView line);

}  // namespace kart
