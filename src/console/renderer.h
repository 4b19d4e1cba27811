// Turns the text screen into the bytes that make a VT-style terminal show it.
// The renderer keeps a copy of what it believes the terminal shows (cells,
// cursor position, colours, cursor visibility and shape) and sends only the
// differences: changed runs of cells, the cheapest cursor moves, colour changes
// only where the colours change. It does no I/O; the terminal layer writes the
// bytes and tells it when the terminal's contents were lost.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/text_screen.h"

namespace kart {

// How the 16 PC colours are written.
enum class ColorMode : std::uint8_t {
  Standard16,  // SGR 30-37 and 90-97: the terminal's own palette
  Palette256,  // SGR 38;5;n: the nearest entries of the 256-colour palette
  TrueColor,   // SGR 38;2;r;g;b: the CGA shades
};

// How the cursor shape is set.
enum class CursorStyle : std::uint8_t {
  Decscusr,      // CSI Ps SP q (xterm, VTE, kitty, rxvt, tmux)
  LinuxConsole,  // CSI ? Ps c: the Linux console would print DECSCUSR's "q"
};

// The colour mode the environment asks for: COLORTERM truecolor or 24bit
// means 24-bit colour, a TERM naming 256 colours the palette, else 16 colours.
ColorMode colorModeFor(std::string_view term, std::string_view colorTerm);
CursorStyle cursorStyleFor(std::string_view term);

class Renderer {
 public:
  explicit Renderer(ColorMode colors = ColorMode::Standard16,
                    CursorStyle cursorStyle = CursorStyle::Decscusr);

  // The bytes that bring the terminal from what it shows to the screen
  // (the legend over row 25 included). Empty when nothing changed.
  std::string render(const TextScreen& screen);
  // Forgets what the terminal shows (after a resize, a resume, or at start):
  // the next render clears the window to black and draws every cell.
  void invalidate() { known_ = false; }
  // The terminal window's size, 0 when not known. A full repaint also blanks
  // what lies beyond the 80x25 screen in black, since an erase alone leaves
  // the terminal's default background on terminals without background
  // colour erase (GNU screen by default).
  void setWindowSize(int rows, int columns) {
    windowRows_ = rows;
    windowColumns_ = columns;
  }
  // The sequence that gives the cursor back the terminal's default shape.
  std::string_view defaultCursorShape() const;

  ColorMode colorMode() const { return colors_; }

 private:
  struct Attributes {
    int foreground = -1;  // -1: not known
    int background = -1;
    int blink = -1;
    bool operator==(const Attributes&) const = default;
  };

  void clearWindow(std::string& out);
  void blankBeyondScreen(std::string& out);
  void writeCell(std::string& out, int row, int column, const ScreenCell& cell);
  void moveTo(std::string& out, int row, int column);
  std::string moveSequence(int row, int column) const;
  std::string attributeSequence(const Attributes& from, const ScreenCell& cell) const;
  void appendColor(std::string& out, int pcColor, bool background) const;

  ColorMode colors_;
  CursorStyle cursorStyle_;
  bool known_ = false;  // whether shown_ and the fields below describe the terminal
  std::array<std::array<ScreenCell, kColumns>, kRows> shown_{};
  int row_ = 0;     // the terminal's cursor; 0 when not known
  int column_ = 0;  // kColumns + 1 right after column 80 was written
  Attributes attributes_;
  int cursorVisible_ = -1;
  int cursorShape_ = -1;
  int windowRows_ = 0;
  int windowColumns_ = 0;
};

}  // namespace kart
