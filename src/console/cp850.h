// Texts of the game are strings of code page 850 bytes, one byte to one screen
// cell. Source code writes them in UTF-8 and converts them with cp850() or the
// _cp literal; the terminal layer converts them back to Unicode for display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kart {

// A text of the game: code page 850 bytes. Lengths count characters.
using Text = std::string;

// The Unicode character shown for a code page 850 byte. Bytes below 32 and 127
// give the PC glyphs (☺, ♥, ⌂ ...), never a control character; 0 gives a blank.
char32_t cp850ToUnicode(std::uint8_t byte);

// The code page 850 byte for a Unicode character, if the code page has it.
// Control characters are not mapped (they come from keys, not from text).
std::optional<std::uint8_t> unicodeToCp850(char32_t c);

// Converts UTF-8 text to code page 850; characters it lacks become '?'.
Text cp850(std::string_view utf8);

// Converts code page 850 text to UTF-8 with the glyphs of cp850ToUnicode.
std::string toUtf8(std::string_view text);

// Appends the UTF-8 encoding of one character.
void appendUtf8(std::string& out, char32_t c);

inline Text operator""_cp(const char* utf8, std::size_t size) {
  return cp850(std::string_view(utf8, size));
}

}  // namespace kart
