// Placeholder number rule.
#include "console/number_format.h"

#include <cstdio>

namespace kart {

Text formatNumber(std::int16_t value) { return formatNumber(static_cast<std::int32_t>(value)); }
Text formatNumber(std::int32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%lld", value < 0 ? '-' : ' ',
                value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
  return buf;
}
Text formatNumber(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%.7g", value < 0 ? '-' : ' ', value < 0 ? -value : value);
  return buf;
}

}  // namespace kart
