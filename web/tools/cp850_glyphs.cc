// Prints, as UTF-8 on one line, every character the screen can show: the
// glyph of each code page 850 byte. The web build keeps just these glyphs of
// the page's font.
#include <cstdio>
#include <string>

#include "console/cp850.h"

int main() {
  std::string glyphs;
  for (int byte = 1; byte < 256; ++byte) kart::appendUtf8(glyphs, kart::cp850ToUnicode(static_cast<std::uint8_t>(byte)));
  std::printf("%s\n", glyphs.c_str());
  return 0;
}
