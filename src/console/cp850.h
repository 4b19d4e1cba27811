// Texts of the game are strings of code page 850 bytes, one byte to one screen
// cell. Source code writes them in UTF-8 and converts them with cp850() or the
// _cp literal; the terminal layer converts them back to Unicode for display.
// A text of the game has a type of its own, so UTF-8 that was never converted
// cannot be stored, compared or printed as one.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace kart {

// Character traits of code page 850 bytes: compared as unsigned bytes, like
// std::char_traits<char> on a platform where char is unsigned.
struct Cp850Traits {
  using char_type = unsigned char;
  using int_type = int;
  using off_type = std::char_traits<char>::off_type;
  using pos_type = std::char_traits<char>::pos_type;
  using state_type = std::char_traits<char>::state_type;
  using comparison_category = std::strong_ordering;

  static constexpr void assign(char_type& to, const char_type& from) noexcept { to = from; }
  static constexpr bool eq(char_type a, char_type b) noexcept { return a == b; }
  static constexpr bool lt(char_type a, char_type b) noexcept { return a < b; }
  static constexpr int compare(const char_type* a, const char_type* b, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
  }
  static constexpr std::size_t length(const char_type* s) noexcept {
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
  }
  static constexpr const char_type* find(const char_type* s, std::size_t n, const char_type& c) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
      if (s[i] == c) return s + i;
    }
    return nullptr;
  }
  static char_type* move(char_type* to, const char_type* from, std::size_t n) noexcept {
    if (n != 0) std::memmove(to, from, n);
    return to;
  }
  static char_type* copy(char_type* to, const char_type* from, std::size_t n) noexcept {
    if (n != 0) std::memcpy(to, from, n);
    return to;
  }
  static char_type* assign(char_type* to, std::size_t n, char_type c) noexcept {
    if (n != 0) std::memset(to, c, n);
    return to;
  }
  static constexpr int_type eof() noexcept { return -1; }
  static constexpr int_type not_eof(int_type c) noexcept { return c == eof() ? 0 : c; }
  static constexpr char_type to_char_type(int_type c) noexcept { return static_cast<char_type>(c); }
  static constexpr int_type to_int_type(char_type c) noexcept { return c; }
  static constexpr bool eq_int_type(int_type a, int_type b) noexcept { return a == b; }
};

// A text of the game: code page 850 bytes. Lengths count characters.
using Text = std::basic_string<unsigned char, Cp850Traits>;
using TextView = std::basic_string_view<unsigned char, Cp850Traits>;

// The Unicode character shown for a code page 850 byte. Bytes below 32 and 127
// give the PC glyphs (☺, ♥, ⌂ ...), never a control character; 0 gives a blank.
char32_t cp850ToUnicode(std::uint8_t byte);

// The code page 850 byte for a Unicode character, if the code page has it.
// Control characters are not mapped (they come from keys, not from text).
std::optional<std::uint8_t> unicodeToCp850(char32_t c);

// Converts UTF-8 text to code page 850; characters it lacks become '?'.
Text cp850(std::string_view utf8);

// Converts code page 850 text to UTF-8 with the glyphs of cp850ToUnicode.
std::string toUtf8(TextView text);

// Appends the UTF-8 encoding of one character.
void appendUtf8(std::string& out, char32_t c);

inline Text operator""_cp(const char* utf8, std::size_t size) { return cp850(std::string_view(utf8, size)); }

}  // namespace kart
