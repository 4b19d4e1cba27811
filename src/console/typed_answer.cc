// How a typed line becomes a number or a text. A number is read in three
// stages: the number itself (an &H/&O pattern, or a decimal with blanks
// allowed anywhere inside), an optional type character, and the rest of the
// line, which may hold only blanks. The checks come in that order, so a
// line with several faults is judged by the first stage that fails. The
// decimal is rounded to a single only once, from its exact digits.
#include "console/typed_answer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace kart {
namespace {

using Outcome = TypedNumber::Outcome;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Inside a decimal number a carriage return is passed over as well.
bool isBlankInsideNumber(char c) { return isBlank(c) || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int patternDigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

// What the first stage read.
struct ScannedNumber {
  bool overflow = false;
  float value = 0;
  // Written without a decimal point or exponent, so % and & may apply.
  bool wholeForm = true;
  // The exact whole value, when wholeForm holds and it fits in 64 bits.
  bool wholeKnown = true;
  std::int64_t whole = 0;
};

class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : line_(line) {}

  bool atEnd() const { return pos_ >= line_.size(); }
  char peek() const { return atEnd() ? '\0' : line_[pos_]; }
  void advance() { ++pos_; }
  void skipBlanks() {
    while (!atEnd() && isBlank(line_[pos_])) ++pos_;
  }
  void skipBlanksInsideNumber() {
    while (!atEnd() && isBlankInsideNumber(line_[pos_])) ++pos_;
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

// &H with hexadecimal digits, &O or a bare & with octal digits. Up to 16
// bits the pattern is a signed 16-bit value, up to 32 bits a signed 32-bit
// one; a wider pattern has no value and overflows.
ScannedNumber scanPattern(LineScanner& in) {
  in.advance();  // the &
  int base = 8;
  if (in.peek() == 'H' || in.peek() == 'h') {
    base = 16;
    in.advance();
  } else if (in.peek() == 'O' || in.peek() == 'o') {
    in.advance();
  }
  std::uint64_t bits = 0;
  bool tooWide = false;
  for (int digit; (digit = patternDigitValue(in.peek(), base)) >= 0; in.advance()) {
    if (tooWide) continue;
    bits = bits * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    tooWide = bits > 0xFFFF'FFFFu;
  }
  ScannedNumber number;
  if (tooWide) {
    number.overflow = true;
    number.wholeKnown = false;
    return number;
  }
  number.whole = bits <= 0xFFFFu ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits);
  number.value = static_cast<float>(number.whole);
  return number;
}

// The largest single, 0.340282346638528859811704183484516925440 × 10^39,
// as significant digits.
constexpr std::string_view kLargestSingleDigits = "34028234663852885981170418348451692544";
constexpr std::int64_t kLargestSingleExponent = 39;

// Compares two digit strings read as fractions 0.a and 0.b.
bool fractionGreater(std::string_view a, std::string_view b) {
  while (!a.empty() && a.back() == '0') a.remove_suffix(1);
  while (!b.empty() && b.back() == '0') b.remove_suffix(1);
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return a.size() > b.size();
}

// The value 0.significant × 10^exponent rounded once to the nearest single.
ScannedNumber roundDecimal(const std::string& significant, std::int64_t exponent) {
  ScannedNumber number;
  // 0.significant is at least 0.1: from 10^39 on the value is beyond the
  // largest single, and below 10^-60 it rounds to 0 whatever its digits.
  if (exponent > kLargestSingleExponent) {
    number.overflow = true;
    return number;
  }
  if (exponent < -60) return number;

  const std::string canonical = "0." + significant + "e" + std::to_string(exponent);
  float value = 0;
  const auto parsed = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  if (parsed.ec == std::errc::result_out_of_range) {
    // from_chars reports both ends of the range the same way.
    number.overflow = exponent > 0;
    return number;
  }
  // A decimal a little above the largest single still rounds to it; the
  // magnitude itself is what must not exceed the range.
  if (value == std::numeric_limits<float>::max() && exponent == kLargestSingleExponent &&
      fractionGreater(significant, kLargestSingleDigits)) {
    number.overflow = true;
    return number;
  }
  number.value = value;
  return number;
}

// Significant digits kept for rounding. Every single and every halfway point
// between two singles has far fewer significant digits, so a longer number
// rounds the same once its dropped digits are stood for by one nonzero digit.
constexpr std::size_t kKeptDigits = 200;
// Exponent digits beyond this magnitude change nothing: the value is then
// out of range or 0 whatever the rest of the number.
constexpr std::int64_t kExponentCap = 1'000'000'000;

// An optional sign, digits with at most one decimal point, then optionally
// E or D with an optional sign and digits; blanks are passed over anywhere.
ScannedNumber scanDecimal(LineScanner& in) {
  bool negative = false;
  in.skipBlanksInsideNumber();
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.advance();
  }

  // The value is 0.significant × 10^exponent, with leading zeros dropped.
  std::string significant;
  bool droppedNonzero = false;
  std::int64_t exponent = 0;
  bool afterPoint = false;
  bool wholeForm = true;
  for (;;) {
    in.skipBlanksInsideNumber();
    const char c = in.peek();
    if (isDigit(c)) {
      if (c == '0' && significant.empty()) {
        if (afterPoint) --exponent;
      } else {
        if (significant.size() < kKeptDigits) significant += c;
        else droppedNonzero |= c != '0';
        if (!afterPoint) ++exponent;
      }
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      wholeForm = false;
    } else {
      break;
    }
    in.advance();
  }

  in.skipBlanksInsideNumber();
  const char letter = in.peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    in.advance();
    wholeForm = false;
    bool negativeExponent = false;
    in.skipBlanksInsideNumber();
    if (in.peek() == '+' || in.peek() == '-') {
      negativeExponent = in.peek() == '-';
      in.advance();
    }
    std::int64_t written = 0;
    for (;;) {
      in.skipBlanksInsideNumber();
      if (!isDigit(in.peek())) break;
      written = std::min(written * 10 + (in.peek() - '0'), kExponentCap);
      in.advance();
    }
    exponent += negativeExponent ? -written : written;
  }

  ScannedNumber number;
  number.wholeForm = wholeForm;
  if (significant.empty()) return number;  // no digits, or zeros only: 0

  if (wholeForm) {
    // Without a point the significant digits are the whole number itself.
    number.wholeKnown = exponent <= 18;
    if (number.wholeKnown) {
      std::from_chars(significant.data(), significant.data() + significant.size(), number.whole);
      if (negative) number.whole = -number.whole;
    }
  }
  if (droppedNonzero) significant += '1';
  const ScannedNumber rounded = roundDecimal(significant, exponent);
  number.overflow = rounded.overflow;
  // Adding 0 turns a negative zero (an underflow) into 0.
  number.value = (negative ? -rounded.value : rounded.value) + 0.0f;
  return number;
}

bool wholeWithin(const ScannedNumber& number, std::int64_t low, std::int64_t high) {
  return number.wholeForm && number.wholeKnown && number.whole >= low && number.whole <= high;
}

}  // namespace

std::string_view typedNumberMessage(TypedNumber::Outcome outcome) {
  switch (outcome) {
    case Outcome::Overflow: return "Overflow";
    case Outcome::TypeMismatch: return "Type mismatch";
    default: return {};
  }
}

TypedNumber parseTypedNumber(TextView line) {
  // The rule reads only ASCII, which is the same bytes in code page 850.
  LineScanner in(std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
  in.skipBlanks();
  const ScannedNumber number = in.peek() == '&' ? scanPattern(in) : scanDecimal(in);

  switch (in.peek()) {
    case '!':
    case '#': in.advance(); break;
    case '%':
      if (!wholeWithin(number, -32768, 32767)) return {Outcome::TypeMismatch, 0};
      in.advance();
      break;
    case '&':
      if (!wholeWithin(number, std::numeric_limits<std::int32_t>::min(),
                       std::numeric_limits<std::int32_t>::max())) {
        return {Outcome::TypeMismatch, 0};
      }
      in.advance();
      break;
    default: break;
  }

  in.skipBlanks();
  if (!in.atEnd()) return {Outcome::Rejected, 0};
  if (number.overflow) return {Outcome::Overflow, 0};
  return {Outcome::Accepted, number.value};
}

std::optional<Text> parseTypedText(TextView line) {
  std::size_t start = 0;
  while (start < line.size() && isBlank(static_cast<char>(line[start]))) ++start;
  const TextView rest = line.substr(start);

  if (!rest.empty() && rest.front() == '"') {
    const std::size_t closing = rest.find('"', 1);
    if (closing == TextView::npos) return Text(rest.substr(1));
    for (const unsigned char c : rest.substr(closing + 1)) {
      if (!isBlank(static_cast<char>(c))) return std::nullopt;
    }
    return Text(rest.substr(1, closing - 1));
  }

  if (rest.find(',') != TextView::npos) return std::nullopt;
  const std::size_t last = rest.find_last_not_of(' ');
  if (last == TextView::npos) return Text{};
  return Text(rest.substr(0, last + 1));
}

}  // namespace kart
