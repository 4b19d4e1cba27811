// Prints what the number format and the typed-number rule make of a wide
// sample of values, so that the native and the WebAssembly builds can be
// compared line by line: the web build's C++ library lacks some conversions
// and the build fills them in.
//   F bits text       formatNumber of the single with that bit pattern
//   N "line" outcome bits   parseTypedNumber of a typed line
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/number_format.h"
#include "console/typed_answer.h"

namespace {

float fromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::uint32_t toBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

void format(std::uint32_t bits) {
  const float f = fromBits(bits);
  if (f != f || f - f != 0) return;  // NaN and infinities never reach a screen
  std::printf("F %08" PRIx32 " %s\n", bits, kart::formatNumber(f).c_str());
}

void convert(const std::string& line) {
  const kart::TypedNumber c = kart::parseTypedNumber(kart::cp850(line));
  std::printf("N \"%s\" %d %08" PRIx32 "\n", line.c_str(), static_cast<int>(c.outcome), toBits(c.value));
}

std::uint32_t state = 12345;
std::uint32_t next() {
  state = state * 1664525u + 1013904223u;
  return state;
}

}  // namespace

int main() {
  // Every 16381st bit pattern, both signs, and the neighbours of powers of ten.
  for (std::uint64_t b = 0; b < (1ull << 31); b += 16381) {
    format(static_cast<std::uint32_t>(b));
    format(static_cast<std::uint32_t>(b) | 0x80000000u);
  }
  for (float p = 1e-38f; p < 1e38f; p *= 10) {
    for (int d = -3; d <= 3; ++d) format(toBits(p) + static_cast<std::uint32_t>(d));
  }
  // Typed lines: decimals of many lengths and exponents, and the edges of the range.
  const char* edges[] = {"3.4028235E38", "3.40282357E38", "3.4028236E38", "1E39", "1e-45", "1.4e-45",
                         "7e-46", "7.1e-46", "1e-46", "1.17549435E-38", "1.1754942E-38", "0.000",
                         "&HFFFF", "&O777", "1.5%", "32768%", "2147483648&", "-0", ".5", "5.", "1d2"};
  for (const char* e : edges) convert(e);
  char buffer[64];
  for (int i = 0; i < 60000; ++i) {
    const int digits = 1 + static_cast<int>(next() % 12);
    std::string line = (next() & 1) ? "-" : "";
    for (int d = 0; d < digits; ++d) line += static_cast<char>('0' + next() % 10);
    if (next() % 3 == 0) line.insert(line.size() - static_cast<std::size_t>(next() % static_cast<std::uint32_t>(digits)), ".");
    if (next() % 2 == 0) {
      std::snprintf(buffer, sizeof buffer, "E%d", static_cast<int>(next() % 100) - 60);
      line += buffer;
    }
    convert(line);
  }
  return 0;
}
