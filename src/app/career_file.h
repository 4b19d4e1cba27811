// The career as a small text file: a first line naming the format and its
// version, then one `key = value` line per field of the career record and
// one for the random source's state, so that a continued career is the same
// career. Numbers are written so that they read back bit for bit; names are
// UTF-8 in the file and code page 850 in the game.
//
// Reading is strict. Besides the form of each line, every value must be one
// that play can leave in the record when the main menu is shown, which is the
// only place the career is written: a file cannot make the game do anything
// that play could not. Nothing here touches a file; the caller does the I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "career/career_state.h"
#include "console/random_source.h"

namespace kart {

inline constexpr std::string_view kCareerFormatName = "Kartovenza career, format ";
inline constexpr int kCareerFormatVersion = 1;

std::string writeCareerText(const CareerState& career, std::uint32_t randomState);

struct CareerReadResult {
  CareerState career;
  std::uint32_t randomState = RandomSource::kInitialState;
  int errorLine = 0;  // the line found wrong, counted from 1
  std::string error;  // what is wrong; empty when the career was read

  bool ok() const { return error.empty(); }
  // "line N: what is wrong"
  std::string message() const;
};

CareerReadResult readCareerText(std::string_view text);

}  // namespace kart
