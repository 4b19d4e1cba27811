// The career as a small text: a first line naming the format and its
// version, then one `key = value` line per field of the career record and
// one for the random source's state, so that a continued career is the same
// career. Numbers are written so that they read back bit for bit; names are
// UTF-8 in the text and code page 850 in the game.
//
// Reading is strict. Besides the form of each line, every value must be one
// that play can leave in the record when the main menu is shown, which is the
// only place the career is written (career_reach.h): a text cannot make the
// game do anything that play could not. Nothing here touches a file; the
// caller does the I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "career/career_state.h"
#include "console/random_source.h"

namespace kart {

inline constexpr std::string_view kCareerFormatName = "Kartovenza career, format ";
inline constexpr int kCareerFormatVersion = 1;

// A career's text takes about 2 KiB. A file of more bytes than this is
// refused before its text is read, by the terminal program and the page alike.
inline constexpr std::size_t kLargestCareerText = 64 * 1024;

// The keys of the car and crew slots, in the order of kCarSlots, and of the
// rivals' points, in the order of the Rival enumeration.
inline constexpr std::array<std::string_view, 7> kCareerSlotKeys = {
    "tyres", "fuel", "chassis", "engine", "brakes", "mechanics", "pitEquipment",
};
inline constexpr std::array<std::string_view, kRivalCount> kCareerRivalKeys = {
    "valtermoor", "dorvanelli", "lutz",      "orlanza", "brenwick",
    "kessberg",   "mcArdo",     "lehtovaar", "tesca",   "dunmor",
};

std::string writeCareerText(const CareerState& career, std::uint32_t randomState);

// Why a text was refused, by kind; the English reason says more.
enum class CareerFault : std::uint8_t {
  None,
  Empty,
  NotACareer,
  NewerFormat,
  CarriageReturn,
  NotKeyValue,
  UnknownKey,
  RepeatedKey,
  MissingKey,
  BadValue,     // not of the form of its field, or beyond its type
  Unreachable,  // a value no play leaves at the main menu
  TooLarge,     // more bytes than kLargestCareerText; told with no line
};

struct CareerReadResult {
  CareerState career;
  std::uint32_t randomState = RandomSource::kInitialState;
  CareerFault fault = CareerFault::None;
  int errorLine = 0;  // the line found wrong, counted from 1
  std::string key;    // the field found wrong, when the fault is in one
  std::string error;  // what is wrong, in English; empty when the career was read

  bool ok() const { return fault == CareerFault::None; }
  // "line N: what is wrong", for standard error.
  std::string message() const;
  // "linha N: o que está errado", in Portuguese (UTF-8), for the page.
  std::string portugueseMessage() const;
};

// The verdict on a file of this many bytes before any of it is read: fault
// TooLarge when it holds more than kLargestCareerText, none otherwise.
CareerReadResult checkCareerSize(std::uint64_t bytes);

// The verdict on a career's text: its size first (checkCareerSize), then
// every line. The terminal program's career file, the page's storage and a
// file loaded into the page are all read by this one rule.
CareerReadResult readCareerText(std::string_view text);

// The bytes between double quotes, every one that is not printable ASCII
// (and the quote and backslash) written as an escape, so that a message
// quoting a file's text never carries a control byte.
std::string quotedForMessage(std::string_view bytes);
// The same escapes without the quotes, for a file's name.
std::string escapedForMessage(std::string_view bytes);
// "U+20AC"
std::string codePointName(char32_t c);

}  // namespace kart
