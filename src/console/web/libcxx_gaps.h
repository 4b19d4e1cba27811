// Fills the gaps of the older libc++ that ships with the WebAssembly
// toolchain (libc++ 13): std::bit_cast and the floating-point overloads of
// to_chars and from_chars that the number format, the typed answers and the career text use. The web build includes
// this header before every source file; elsewhere it changes nothing.
//
// The replacements lean on musl, the toolchain's C library, whose printf
// writes the exact decimal expansion for any precision and whose strtof
// rounds correctly; the C locale is the only one there, so the decimal point
// is always ".".
#pragma once

#include <version>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

// Only the scientific form with a precision, the one the number format uses.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  if (format != chars_format::scientific || precision < 0) return {last, errc::value_too_large};
  const int n = std::snprintf(first, static_cast<size_t>(last - first), "%.*e", precision, value);
  if (n < 0 || n >= last - first) return {last, errc::value_too_large};
  return {first + n, errc{}};
}

// The shortest decimal that reads back to the same single, as to_chars
// without a format gives it. Where the newer library picks the plain or the
// exponent form by length, this one picks them as %g does; the value read
// back is the same.
inline to_chars_result to_chars(char* first, char* last, float value) {
  char buffer[32];
  int n = 0;
  for (int precision = 1; precision <= 9; ++precision) {
    n = std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::copy(buffer, buffer + n, first);
  return {first + n, errc{}};
}

// Plain and scientific decimal forms, as from_chars reads them by default
// (no leading "+", no hexadecimal, no inf or nan). A result beyond the
// range, or a nonzero decimal that rounds to zero, is out of range and
// leaves value untouched.
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  const std::string text(first, last);
  const char* start = text.c_str();
  const bool sign = *start == '-';
  const char* digits = start + (sign ? 1 : 0);
  if (!((*digits >= '0' && *digits <= '9') || (*digits == '.' && digits[1] >= '0' && digits[1] <= '9'))) {
    return {first, errc::invalid_argument};
  }
  // strtof would take "0x" as the start of a hexadecimal number.
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    value = sign ? -0.0f : 0.0f;
    return {first + (digits - start) + 1, errc{}};
  }
  char* end = nullptr;
  errno = 0;
  const float parsed = std::strtof(start, &end);
  const char* stop = first + (end - start);
  bool nonzeroDigit = false;
  for (const char* p = digits; p < end && *p != 'e' && *p != 'E'; ++p) nonzeroDigit |= *p >= '1' && *p <= '9';
  if (std::isinf(parsed) || (parsed == 0.0f && nonzeroDigit)) return {stop, errc::result_out_of_range};
  value = parsed;
  return {stop, errc{}};
}

}  // namespace std

#endif
