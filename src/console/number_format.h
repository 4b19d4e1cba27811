// The number rule of every screen: a sign position, at most 7 significant
// digits for singles, no 0 before the decimal point, no trailing zeros, and the
// exponent form beyond 7 digits. printNumber adds one blank after the text.
#pragma once

#include <cstdint>

#include "console/cp850.h"

namespace kart {

Text formatNumber(std::int16_t value);
Text formatNumber(std::int32_t value);
Text formatNumber(float value);

}  // namespace kart
