// The diff renderer. A cell is sent only when it differs from the copy of the
// terminal; between two changed cells the cursor either moves or the unchanged
// cells are simply written again, whichever takes fewer bytes.
//
// Terminal quirks handled here:
// - After a character in column 80 the terminal's cursor waits in a
//   "pending wrap" state whose column differs between terminals, so the next
//   move is absolute (CUP) or starts with CR. Nothing is ever written while
//   the cursor waits there, so the bottom-right cell never scrolls the window.
// - LF is used only right after CR: whether the terminal turns LF into CR LF
//   (OPOST) then makes no difference.
// - Every cell carries an explicit background, black included, so that a
//   terminal with a light default background still shows a black screen.
// - No byte below 32 other than ESC, CR and LF is sent: the PC glyphs of the
//   control characters are written as their Unicode characters.
#include "console/renderer.h"

#include <algorithm>

namespace kart {
namespace {

// PC colour number -> ANSI colour number; the permutation is its own inverse.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The nearest entries of the 256-colour palette to the CGA shades.
constexpr std::array<int, 16> kPalette256 = {16,  19,  34, 37, 124, 127, 130, 248,
                                             240, 63, 83, 87, 203, 207, 227, 231};

struct Rgb {
  int r, g, b;
};
constexpr std::array<Rgb, 16> kCga = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},
    {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
}};

// Rewriting unchanged cells instead of moving is tried for gaps up to this.
constexpr int kMaxGap = 8;

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

void appendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) appendNumber(out, n);
  out += final;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

ColorMode colorModeFor(std::string_view term, std::string_view colorTerm) {
  if (colorTerm == "truecolor" || colorTerm == "24bit") return ColorMode::TrueColor;
  if (contains(term, "256color") || contains(term, "256colour")) return ColorMode::Palette256;
  return ColorMode::Standard16;
}

CursorStyle cursorStyleFor(std::string_view term) {
  return term == "linux" || term.starts_with("linux-") ? CursorStyle::LinuxConsole
                                                       : CursorStyle::Decscusr;
}

Renderer::Renderer(ColorMode colors, CursorStyle cursorStyle)
    : colors_(colors), cursorStyle_(cursorStyle) {}

std::string_view Renderer::defaultCursorShape() const {
  return cursorStyle_ == CursorStyle::LinuxConsole ? "\x1b[?0c" : "\x1b[0 q";
}

void Renderer::appendColor(std::string& out, int pc, bool background) const {
  switch (colors_) {
    case ColorMode::Standard16: {
      const int ansi = kAnsiOfPc[static_cast<std::size_t>(pc & 7)];
      // Bright foregrounds use 90-97, not bold, which some terminals draw thicker.
      appendNumber(out, background ? 40 + ansi : (pc < 8 ? 30 : 90) + ansi);
      return;
    }
    case ColorMode::Palette256:
      out += background ? "48;5;" : "38;5;";
      appendNumber(out, kPalette256[static_cast<std::size_t>(pc)]);
      return;
    case ColorMode::TrueColor: {
      const Rgb& c = kCga[static_cast<std::size_t>(pc)];
      out += background ? "48;2;" : "38;2;";
      appendNumber(out, c.r);
      out += ';';
      appendNumber(out, c.g);
      out += ';';
      appendNumber(out, c.b);
      return;
    }
  }
}

std::string Renderer::attributeSequence(const Attributes& from, const ScreenCell& cell) const {
  const Attributes to{cell.foreground, cell.background, cell.blink ? 1 : 0};
  if (from == to) return {};
  std::string out = "\x1b[";
  const bool reset = from.foreground < 0 || from.background < 0 || from.blink < 0;
  auto separate = [&] {
    if (out.size() > 2) out += ';';
  };
  if (reset) out += '0';
  if (reset || from.foreground != to.foreground) {
    separate();
    appendColor(out, to.foreground, false);
  }
  if (reset || from.background != to.background) {
    separate();
    appendColor(out, to.background, true);
  }
  if (reset ? to.blink == 1 : from.blink != to.blink) {
    separate();
    out += to.blink == 1 ? "5" : "25";
  }
  out += 'm';
  return out;
}

std::string Renderer::moveSequence(int row, int column) const {
  // Absolute: always right, whatever the terminal's cursor state.
  std::string best = "\x1b[";
  if (row != 1 || column != 1) appendNumber(best, row);
  if (column != 1) {
    best += ';';
    appendNumber(best, column);
  }
  best += 'H';
  if (row_ == 0) return best;

  auto vertical = [&](std::string& out, bool afterReturn) {
    const int down = row - row_;
    if (down > 0 && afterReturn && down <= 4) {
      out.append(static_cast<std::size_t>(down), '\n');
    } else if (down > 0) {
      appendCsi(out, down, 'B');
    } else if (down < 0) {
      appendCsi(out, -down, 'A');
    }
  };
  auto horizontal = [&](std::string& out, int from) {
    if (column > from) appendCsi(out, column - from, 'C');
    // A backspace or three is shorter than CSI n D for the short steps back
    // that an erased answer needs.
    if (column < from && from - column <= 3) out.append(static_cast<std::size_t>(from - column), '\b');
    if (column < from - 3) appendCsi(out, from - column, 'D');
  };
  auto consider = [&](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };

  if (column_ <= kColumns) {
    std::string relative;
    vertical(relative, false);
    horizontal(relative, column_);
    consider(std::move(relative));
  }
  std::string fromReturn = "\r";
  vertical(fromReturn, true);
  horizontal(fromReturn, 1);
  consider(std::move(fromReturn));
  return best;
}

void Renderer::moveTo(std::string& out, int row, int column) {
  if (row_ == row && column_ == column) return;
  out += moveSequence(row, column);
  row_ = row;
  column_ = column;
}

void Renderer::writeCell(std::string& out, int row, int column, const ScreenCell& cell) {
  if (row_ == row && column_ < column && column - column_ <= kMaxGap) {
    // Writing the unchanged cells in between may be cheaper than moving.
    std::string gap;
    Attributes attributes = attributes_;
    for (int c = column_; c < column; ++c) {
      const ScreenCell& between = shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)];
      gap += attributeSequence(attributes, between);
      attributes = {between.foreground, between.background, between.blink ? 1 : 0};
      appendUtf8(gap, cp850ToUnicode(between.character));
    }
    const std::size_t viaGap = gap.size() + attributeSequence(attributes, cell).size();
    const std::size_t viaMove = moveSequence(row, column).size() + attributeSequence(attributes_, cell).size();
    if (viaGap <= viaMove) {
      out += gap;
      attributes_ = attributes;
      column_ = column;
    }
  }
  moveTo(out, row, column);
  out += attributeSequence(attributes_, cell);
  attributes_ = {cell.foreground, cell.background, cell.blink ? 1 : 0};
  appendUtf8(out, cp850ToUnicode(cell.character));
  shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = cell;
  column_ = column + 1;
}

void Renderer::clearWindow(std::string& out) {
  // Erase takes the current background on most terminals: set black first.
  attributes_ = {};
  out += attributeSequence(attributes_, ScreenCell{});
  attributes_ = {7, 0, 0};
  out += "\x1b[H\x1b[2J";
  row_ = 1;
  column_ = 1;
  cursorVisible_ = -1;
  cursorShape_ = -1;
  blankBeyondScreen(out);
}

void Renderer::blankBeyondScreen(std::string& out) {
  const int rows = windowRows_;
  const int columns = windowColumns_;
  if (rows <= kRows && columns <= kColumns) return;
  for (int row = 1; row <= rows; ++row) {
    const int first = row <= kRows ? kColumns + 1 : 1;
    if (first > columns) continue;
    out += moveSequence(row, first);
    out.append(static_cast<std::size_t>(columns - first + 1), ' ');
    // After the window's last column the cursor's state differs between
    // terminals: the next move is absolute.
    row_ = 0;
    column_ = 0;
  }
}

std::string Renderer::render(const TextScreen& screen) {
  std::string out;
  const bool full = !known_;
  if (full) clearWindow(out);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ScreenCell cell = screen.displayCell(row, column);
      if (full || shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] != cell) {
        writeCell(out, row, column, cell);
      }
    }
  }
  known_ = true;

  if (screen.cursorShown()) {
    // A full row shows the cursor on its last cell: there is no column 81.
    moveTo(out, screen.cursorRow(), std::min(screen.cursorColumn(), kColumns));
    const int shape = screen.cursorShape() == CursorShape::Underline ? 0 : 1;
    if (cursorShape_ != shape) {
      // Blinking, as the PC's cursor: an underline, or a block for insert mode
      // (the Linux console draws a true lower half).
      if (cursorStyle_ == CursorStyle::LinuxConsole) {
        out += shape == 0 ? "\x1b[?2c" : "\x1b[?4c";
      } else {
        out += shape == 0 ? "\x1b[3 q" : "\x1b[1 q";
      }
      cursorShape_ = shape;
    }
    if (cursorVisible_ != 1) out += "\x1b[?25h";
    cursorVisible_ = 1;
  } else {
    if (cursorVisible_ != 0) out += "\x1b[?25l";
    cursorVisible_ = 0;
  }
  return out;
}

}  // namespace kart
