// Code page 850 tables: the upper half as published, and the PC glyphs that the
// display shows for the control bytes.
#include "console/cp850.h"

#include <array>
#include <string_view>

namespace kart {
namespace {

// Bytes 128 to 255, 16 to a line; the no-break space (FF)
// and the soft hyphen (F0) are written as escapes, being invisible.
// clang-format off
constexpr std::u32string_view kUpperHalf =
    U"ÇüéâäàåçêëèïîìÄÅ"  // 80
    U"ÉæÆôöòûùÿÖÜø£Ø×ƒ"  // 90
    U"áíóúñÑªº¿®¬½¼¡«»"  // A0
    U"░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐"  // B0
    U"└┴┬├─┼ãÃ╚╔╩╦╠═╬¤"  // C0
    U"ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀"  // D0
    U"ÓßÔÒõÕµþÞÚÛÙýÝ¯´"  // E0
    U"\u00AD±‗¾¶§÷¸°¨·¹³²■\u00A0";  // F0
// clang-format on
static_assert(kUpperHalf.size() == 128);

// Glyphs of bytes 0 to 31; 0 shows as a blank.
// clang-format off
constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// clang-format on

constexpr char32_t kHouse = 0x2302;  // byte 127

}  // namespace

char32_t cp850ToUnicode(std::uint8_t byte) {
  if (byte < 32) return kControlGlyphs[byte];
  if (byte == 127) return kHouse;
  if (byte < 128) return byte;
  return kUpperHalf[byte - 128];
}

std::optional<std::uint8_t> unicodeToCp850(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<std::uint8_t>(c);
  if (c < 128) return std::nullopt;
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == c) return static_cast<std::uint8_t>(128 + i);
  }
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

Text cp850(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    std::size_t len = 1;
    if (b >= 0xF0) {
      len = 4;
      c = b & 0x07;
    } else if (b >= 0xE0) {
      len = 3;
      c = b & 0x0F;
    } else if (b >= 0xC0) {
      len = 2;
      c = b & 0x1F;
    }
    for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += len;
    if (c < 32) {
      out += static_cast<unsigned char>(c);  // the game's own texts hold none
    } else {
      out += unicodeToCp850(c).value_or('?');
    }
  }
  return out;
}

std::string toUtf8(TextView text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char b : text) appendUtf8(out, cp850ToUnicode(b));
  return out;
}

}  // namespace kart
