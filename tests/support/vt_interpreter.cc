// The test terminal: a byte parser (UTF-8 text, C0 controls, CSI sequences)
// over a grid of cells.
#include "support/vt_interpreter.h"

#include <algorithm>

#include "console/cp850.h"

namespace kart::testing {
namespace {

// Splits parameters at semicolons. A missing one becomes -1, so callers can tell it from a written
// 0, and other characters such as '?' or a space are skipped. "5;;7" gives 5, -1, 7, and an empty
// string gives a single -1, so the result is never empty.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c == ';') {
      out.push_back(any ? value : -1);
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    }
  }
  out.push_back(any ? value : -1);
  return out;
}

// A written 0 takes the fallback just as a missing parameter does, so CSI 0 A moves up one row
// like CSI A.
int orDefault(const std::vector<int>& n, std::size_t i, int fallback) {
  return i < n.size() && n[i] > 0 ? n[i] : fallback;
}

}  // namespace

VtInterpreter::VtInterpreter(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

// Positions are 1-based and not checked here; cells lie row after row, so with 80 columns row 2,
// column 3 is index 82.
VtCell& VtInterpreter::at(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

const VtCell& VtInterpreter::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string VtInterpreter::rowText(int row) const {
  std::string out;
  for (int c = 1; c <= columns_; ++c) appendUtf8(out, cell(row, c).character);
  // On a blank row the search gives npos, and npos + 1 is 0, so the whole string is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// Moves down and keeps the column. On the bottom row the cursor stays and the grid scrolls
// instead, which scrolls_ counts.
void VtInterpreter::lineFeed() {
  pendingWrap_ = false;
  if (row_ < rows_) {
    ++row_;
    return;
  }
  ++scrolls_;
  // The rotation brings the old top row to the end, where the fill then blanks it in the colours
  // in force.
  std::rotate(cells_.begin(), cells_.begin() + columns_, cells_.end());
  std::fill(cells_.end() - columns_, cells_.end(), VtCell{U' ', foreground_, background_, false});
}

// Wrapping is deferred: a character in the last column leaves the cursor there and only marks the
// wrap, which the next character carries out. Eighty characters from column 1 of an 80-column
// bottom row therefore do not scroll, but one more does.
void VtInterpreter::print(char32_t c) {
  if (pendingWrap_) {
    column_ = 1;
    lineFeed();
  }
  at(row_, column_) = VtCell{c, foreground_, background_, blink_};
  lastPrinted_ = c;
  if (column_ < columns_) {
    ++column_;
  } else if (autowrap_) {
    pendingWrap_ = true;
  }
}

void VtInterpreter::sgr(std::string_view params) {
  const std::vector<int> n = numbers(params);
  for (std::size_t i = 0; i < n.size(); ++i) {
    // A missing parameter means reset, so CSI m acts as CSI 0 m.
    const int p = n[i] < 0 ? 0 : n[i];
    if (p == 0) {
      foreground_ = background_ = VtColor{};
      blink_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = VtColor::ansi(p - 30);
    } else if (p >= 90 && p <= 97) {
      foreground_ = VtColor::ansi(p - 90 + 8);
    } else if (p >= 40 && p <= 47) {
      background_ = VtColor::ansi(p - 40);
    } else if (p >= 100 && p <= 107) {
      background_ = VtColor::ansi(p - 100 + 8);
    } else if (p == 39) {
      foreground_ = VtColor{};
    } else if (p == 49) {
      background_ = VtColor{};
    } else if (p == 5) {
      blink_ = true;
    } else if (p == 25) {
      blink_ = false;
    } else if ((p == 38 || p == 48) && i + 1 < n.size() && n[i + 1] == 5 && i + 2 < n.size()) {
      (p == 38 ? foreground_ : background_) = VtColor::palette(n[i + 2]);
      // Steps over the parameters already used; otherwise the 5 in 38;5;196 would be read again as
      // blink.
      i += 2;
    } else if ((p == 38 || p == 48) && i + 1 < n.size() && n[i + 1] == 2 && i + 4 < n.size()) {
      (p == 38 ? foreground_ : background_) = VtColor::rgb(n[i + 2], n[i + 3], n[i + 4]);
      i += 4;
    } else {
      unknown_.push_back("SGR " + std::to_string(p));
    }
  }
}

VtCell VtInterpreter::erased() const { return VtCell{U' ', foreground_, background_, false}; }

// Handled sequences return early; whatever breaks out of a switch or matches no branch reaches the
// end and is recorded in unknown_. The '?' and the trailing space are looked for in the raw text
// because numbers() drops them.
void VtInterpreter::csi(std::string_view params, char final) {
  const std::vector<int> n = numbers(params);
  const bool isPrivate = !params.empty() && params.front() == '?';
  const bool spaced = !params.empty() && params.back() == ' ';
  if (isPrivate && (final == 'h' || final == 'l')) {
    const bool on = final == 'h';
    switch (orDefault(n, 0, 0)) {
      case 25: cursorVisible_ = on; return;
      // Turning autowrap off also cancels a wrap already marked, so the next character overwrites
      // the last column.
      case 7: autowrap_ = on; if (!on) pendingWrap_ = false; return;
      case 2004: bracketedPaste_ = on; return;
      default: break;
    }
  } else if (isPrivate && final == 'c') {
    cursorShape_ = n.empty() || n[0] < 0 ? 0 : n[0];  // the Linux console's cursor size
    return;
  } else if (spaced && final == 'q') {
    cursorShape_ = n.empty() || n[0] < 0 ? 0 : n[0];
    return;
  } else if (!isPrivate && !spaced) {
    switch (final) {
      case 'H':
        row_ = std::clamp(orDefault(n, 0, 1), 1, rows_);
        column_ = std::clamp(orDefault(n, 1, 1), 1, columns_);
        pendingWrap_ = false;
        return;
      case 'b':  // REP: the last character printed, n times more
        // Each repeat goes through print, so a long run wraps and scrolls as the same text written
        // out would.
        for (int i = 0; i < std::max(1, orDefault(n, 0, 1)); ++i) print(lastPrinted_);
        return;
      case 'd': row_ = std::clamp(orDefault(n, 0, 1), 1, rows_); pendingWrap_ = false; return;
      case 'G': column_ = std::clamp(orDefault(n, 0, 1), 1, columns_); pendingWrap_ = false; return;
      case 'A': row_ = std::max(1, row_ - orDefault(n, 0, 1)); pendingWrap_ = false; return;
      case 'B': row_ = std::min(rows_, row_ + orDefault(n, 0, 1)); pendingWrap_ = false; return;
      case 'C': column_ = std::min(columns_, column_ + orDefault(n, 0, 1)); pendingWrap_ = false; return;
      case 'D': column_ = std::max(1, column_ - orDefault(n, 0, 1)); pendingWrap_ = false; return;
      case 'm': sgr(params); return;
      // Erases fill in the colours in force (background colour erase), take
      // no blink, and leave the cursor where it is.
      case 'J':
        if (orDefault(n, 0, 0) == 2) {
          std::fill(cells_.begin(), cells_.end(), erased());
          return;
        }
        if (orDefault(n, 0, 0) == 0) {
          // Erases from the cursor's own cell through the end of the grid.
          std::fill(cells_.begin() + (row_ - 1) * columns_ + (column_ - 1), cells_.end(), erased());
          pendingWrap_ = false;
          return;
        }
        break;
      case 'K':
        if (orDefault(n, 0, 0) == 0) {
          for (int c = column_; c <= columns_; ++c) at(row_, c) = erased();
          pendingWrap_ = false;
          return;
        }
        if (orDefault(n, 0, 0) == 1) {
          for (int c = 1; c <= std::min(column_, columns_); ++c) at(row_, c) = erased();
          pendingWrap_ = false;
          return;
        }
        break;
      case 'X':
        // The count stops at the end of the row: CSI 10 X at column 75 of 80 erases six cells.
        for (int c = column_; c < column_ + std::max(1, orDefault(n, 0, 1)) && c <= columns_; ++c) {
          at(row_, c) = erased();
        }
        pendingWrap_ = false;
        return;
      default: break;
    }
  }
  unknown_.push_back("CSI " + std::string(params) + final);
}

// An unfinished escape sequence or UTF-8 character is kept in the members between calls, so the
// bytes may be split at any point.
void VtInterpreter::feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (!sequence_.empty()) {
      sequence_ += ch;
      // The second byte decides the form: '[' opens a CSI sequence, a parenthesis waits for one
      // more byte, and anything else ends the sequence here as unknown.
      if (sequence_.size() == 2) {
        // A character set designation (ESC ( B, as curses sends) takes one more byte.
        if (b != '[' && b != '(' && b != ')') {
          unknown_.push_back("ESC " + std::string(1, ch));
          sequence_.clear();
        }
      } else if (sequence_[1] != '[') {
        unknown_.push_back("ESC " + sequence_.substr(1));
        sequence_.clear();
      } else if (b >= 0x40 && b <= 0x7E) {
        // Cuts off ESC, '[' and the final byte: ESC [ 1;5 H has six bytes, and the three from
        // index 2 are "1;5".
        csi(std::string_view(sequence_).substr(2, sequence_.size() - 3), ch);
        sequence_.clear();
      }
      continue;
    }
    if (utf8Left_ > 0) {
      // Each continuation byte adds its low six bits: C2 BA starts with 2 and becomes 0xBA, which
      // is printed once no bytes are left to come.
      codePoint_ = (codePoint_ << 6) | (b & 0x3F);
      if (--utf8Left_ == 0) print(codePoint_);
      continue;
    }
    if (b == 0x1B) {
      sequence_ = "\x1b";
    } else if (b == '\r') {
      column_ = 1;
      pendingWrap_ = false;
    } else if (b == '\b') {
      column_ = std::max(1, column_ - 1);
      pendingWrap_ = false;
    } else if (b == '\n') {
      lineFeed();
    } else if (b == 0x07) {
      ++bells_;
    } else if (b < 0x20 || b == 0x7F) {
      unknown_.push_back("control " + std::to_string(b));
    } else if (b < 0x80) {
      print(b);
    } else if (b >= 0xF0) {
      // The lead byte's high bits tell how many bytes follow; the mask keeps only its share of the
      // code point.
      codePoint_ = b & 0x07;
      utf8Left_ = 3;
    } else if (b >= 0xE0) {
      codePoint_ = b & 0x0F;
      utf8Left_ = 2;
    } else if (b >= 0xC0) {
      codePoint_ = b & 0x1F;
      utf8Left_ = 1;
    } else {
      // A continuation byte with no lead before it is recorded and prints nothing.
      unknown_.push_back("stray byte " + std::to_string(b));
    }
  }
}

}  // namespace kart::testing
