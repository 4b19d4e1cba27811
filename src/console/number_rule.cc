// Placeholder conversions.
#include "console/number_rule.h"

#include <cstdlib>
#include <string>

namespace kart {

std::string_view conversionMessage(NumberConversion::Outcome outcome) {
  switch (outcome) {
    case NumberConversion::Outcome::Overflow: return "Overflow";
    case NumberConversion::Outcome::TypeMismatch: return "Type mismatch";
    default: return {};
  }
}

NumberConversion convertNumber(std::string_view line) {
  // strtof needs a terminating NUL, which a string_view does not promise, hence the copy.
  std::string s(line);
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  while (end && *end == ' ') ++end;
  // Anything but blanks after the number rejects the whole line: "12 " gives 12, "12x" is
  // Rejected.
  if (end && *end) return {NumberConversion::Outcome::Rejected, 0};
  return {NumberConversion::Outcome::Accepted, v};
}

std::optional<Text> convertText(std::string_view line) {
  std::size_t b = line.find_first_not_of(' ');
  // An empty or all-blank line becomes an empty text; going on, substr would throw on npos.
  if (b == std::string_view::npos) return Text{};
  std::size_t e = line.find_last_not_of(' ');
  return Text(line.substr(b, e - b + 1));
}

}  // namespace kart
