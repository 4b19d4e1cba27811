// The number format of every screen. Integers print all their digits after a
// sign position. Singles go through two roundings of their exact decimal
// value, first to 16 significant digits with halves up and then to 7 by the
// 8th digit alone, so that a value lying just below a 7-digit half can still
// round up; then trailing zeros go and the plain or exponent form is chosen.
#include "console/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace kart {
namespace {

constexpr std::uint64_t kTenTo7 = 10'000'000;
constexpr std::uint64_t kTenTo16 = 10'000'000'000'000'000;

// A positive figure D × 10^exponent, D having no trailing zero.
struct DecimalFigure {
  std::uint64_t digits = 0;
  int exponent = 0;
};

// Rounds the exact value of a positive finite single to at most 7 significant
// digits by the two-step rule.
DecimalFigure roundToSevenDigits(float magnitude) {
  // Every single converts to double exactly, and to_chars with enough digits
  // writes the exact decimal expansion, whatever the locale; 150 digits cover
  // the longest expansion of a single (its smallest subnormal).
  char expansion[200];
  const auto written = std::to_chars(expansion, expansion + sizeof expansion, static_cast<double>(magnitude),
                                     std::chars_format::scientific, 150);
  // expansion is "d.ddd…de±xx": the leading digit, 150 fraction digits and
  // the power of ten of the leading digit.
  const char* fraction = expansion + 2;
  const char* exponentSign = fraction + 151;
  int leadExponent = 0;
  std::from_chars(exponentSign + 1, written.ptr, leadExponent);
  if (*exponentSign == '-') leadExponent = -leadExponent;

  std::uint64_t sixteen = static_cast<std::uint64_t>(expansion[0] - '0');
  for (int i = 0; i < 15; ++i) sixteen = sixteen * 10 + static_cast<std::uint64_t>(fraction[i] - '0');
  // The 17th digit alone decides: from 5 on the rest is at least a half.
  // A carry here can turn an 8th digit 4 into 5 and round the 7 digits up,
  // which one direct rounding would not do; a search of all finite singles
  // found none that reaches that case, but both steps stay so that the rule
  // holds by construction rather than by that search.
  if (fraction[15] >= '5') ++sixteen;
  if (sixteen == kTenTo16) {
    sixteen /= 10;
    ++leadExponent;
  }

  std::uint64_t seven = sixteen / 1'000'000'000;
  if ((sixteen / 100'000'000) % 10 >= 5) ++seven;
  if (seven == kTenTo7) {
    seven /= 10;
    ++leadExponent;
  }

  DecimalFigure figure{seven, leadExponent - 6};
  while (figure.digits % 10 == 0) {
    figure.digits /= 10;
    ++figure.exponent;
  }
  return figure;
}

std::string writeFigure(const DecimalFigure& figure) {
  const std::string digits = std::to_string(figure.digits);
  const int n = static_cast<int>(digits.size());
  const int e = figure.exponent;
  std::string out;
  if (n + e > 7 || e < -7) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1);
    }
    const int power = n + e - 1;
    out += power >= 0 ? "E+" : "E-";
    const std::string powerDigits = std::to_string(std::abs(power));
    if (powerDigits.size() < 2) out += '0';
    out += powerDigits;
  } else if (e >= 0) {
    out = digits;
    out.append(static_cast<std::size_t>(e), '0');
  } else if (n + e > 0) {
    out.append(digits, 0, static_cast<std::size_t>(n + e));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n + e));
  } else {
    out += '.';
    out.append(static_cast<std::size_t>(-(n + e)), '0');
    out += digits;
  }
  return out;
}

}  // namespace

std::string formatNumber(std::int16_t value) { return formatNumber(static_cast<std::int32_t>(value)); }

std::string formatNumber(std::int32_t value) {
  // Widened first: the magnitude of -2147483648 does not fit in 32 bits.
  const std::int64_t wide = value;
  std::string out(1, wide < 0 ? '-' : ' ');
  out += std::to_string(wide < 0 ? -wide : wide);
  return out;
}

std::string formatNumber(float value) {
  if (value == 0) return " 0";
  // The game never computes these; they get a readable text rather than
  // digits read out of a non-number.
  if (std::isnan(value)) return " NAN";
  std::string out(1, std::signbit(value) ? '-' : ' ');
  if (std::isinf(value)) return out + "INF";
  return out + writeFigure(roundToSevenDigits(std::fabs(value)));
}

}  // namespace kart
