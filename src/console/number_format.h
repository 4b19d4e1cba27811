// The number format of every screen: a sign position, at most 7 significant
// digits for singles, no 0 before the decimal point, no trailing zeros, and the
// exponent form beyond 7 digits. printNumber adds one blank after the text.
// The texts are plain ASCII, the same bytes in UTF-8 and in code page 850.
#pragma once

#include <cstdint>
#include <string>

namespace kart {

std::string formatNumber(std::int16_t value);
std::string formatNumber(std::int32_t value);
std::string formatNumber(float value);

}  // namespace kart
