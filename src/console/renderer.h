// Turns the text screen into the bytes that make a VT-style terminal show it.
// The renderer keeps a copy of what it believes the terminal shows (cells,
// cursor position, colours, cursor visibility and shape) and sends only the
// differences: changed runs of cells, the cheapest cursor moves, colour changes
// only where the colours change. It does no I/O; the terminal layer writes the
// bytes and tells it when the terminal's contents were lost.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal_query.h"
#include "console/text_screen.h"

namespace kart {

// How the 16 PC colours are written.
enum class ColorMode : std::uint8_t {
  Standard16,  // SGR 30-37 and 90-97: the terminal's own palette
  Palette256,  // SGR 38;5;n: the nearest entries of the 256-colour palette
  TrueColor,   // SGR 38;2;r;g;b: the CGA shades
  NoColor,     // no colour at all: the terminal's own, its background included
};

// How the cursor shape is set.
enum class CursorStyle : std::uint8_t {
  Decscusr,      // CSI Ps SP q (xterm, VTE, kitty, rxvt, tmux)
  LinuxConsole,  // CSI ? Ps c: the Linux console would print DECSCUSR's "q"
};

// What an erase leaves in the cells it blanks.
enum class EraseFill : std::uint8_t {
  DefaultBackground,  // the terminal's own background: a full repaint writes every cell
  CurrentBackground,  // the background in force (bce): a full repaint writes only what is not blank
};

// The environment variables that tell the renderer what the terminal does.
struct ColorEnvironment {
  std::string_view term = {};           // TERM
  std::string_view colorTerm = {};      // COLORTERM
  std::string_view noColor = {};        // NO_COLOR
  std::string_view screenSession = {};  // STY, set inside GNU screen
  std::string_view tmux = {};           // TMUX, set inside tmux
  // The first of kEmulatorVariables that is set (a terminal emulator's own
  // word that it started the shell), empty if none.
  std::string_view emulator = {};
  bool linuxConsole = false;  // the terminal is a virtual console of the kernel (/dev/ttyN)
};

// Variables that a terminal emulator sets in the shell it starts, and that
// sudo, su - and ssh drop: xterm, VTE, kitty, alacritty, konsole, Windows
// Terminal, WezTerm, mlterm, iTerm2. A program inside GNU screen or tmux
// inherits them from the emulator around it, so they count only where no
// multiplexer is seen.
inline constexpr std::string_view kEmulatorVariables[] = {
    "XTERM_VERSION",    "VTE_VERSION",   "KITTY_WINDOW_ID", "ALACRITTY_WINDOW_ID",
    "ALACRITTY_SOCKET", "ALACRITTY_LOG", "KONSOLE_VERSION", "WT_SESSION",
    "WEZTERM_PANE",     "MLTERM",        "ITERM_SESSION_ID"};

// The colour mode the environment asks for: NO_COLOR set and not empty means
// no colour; COLORTERM truecolor or 24bit means 24-bit colour, except inside
// GNU screen (STY set, or a TERM of screen outside tmux), which has none and
// only passes on a COLORTERM inherited from the terminal around it; a TERM
// naming 256 colours the palette; else 16 colours.
ColorMode colorModeFor(const ColorEnvironment& environment);
CursorStyle cursorStyleFor(std::string_view term);
// What an erase leaves, where the environment alone settles it: inside tmux
// (TMUX set), inside GNU screen (STY set, whatever its TERM and its bce) and
// under a TERM of screen or tmux (a multiplexer seen only through its TERM,
// after ssh or sudo) every cell is painted; the kernel's console erases in
// the background in force. Elsewhere nothing is settled: the terminal is asked.
std::optional<EraseFill> eraseFillFromEnvironment(const ColorEnvironment& environment);
// What an erase leaves, from the environment and what the terminal answered
// (an empty answer where it was not asked, or said nothing in time). An
// erase paints the background in force only where the terminal is known by
// more than its TERM: by the environment, or by an answer naming a terminal
// that does (xterm, VTE, kitty, foot, rxvt-unicode, konsole, WezTerm, mlterm,
// alacritty...). An answer from GNU screen or tmux means the full paint, a
// variable inherited from the terminal around them notwithstanding.
EraseFill eraseFillFor(const ColorEnvironment& environment, const TerminalAnswer& answer = {});

// Where an erase leaves the terminal's own background, how much of a window
// beyond the 80x25 screen is painted black; past it the terminal's own
// background stays, so that no window, however large, costs more to draw.
inline constexpr int kBlackRowsBound = 100;
inline constexpr int kBlackColumnsBound = 256;

class Renderer {
 public:
  explicit Renderer(ColorMode colors = ColorMode::Standard16, CursorStyle cursorStyle = CursorStyle::Decscusr,
                    EraseFill erase = EraseFill::DefaultBackground);

  // The bytes that bring the terminal from what it shows to the screen
  // (the legend over row 25 included). Empty when nothing changed.
  std::string render(const TextScreen& screen);
  // Forgets what the terminal shows (after a resize, a resume, or at start):
  // the next render clears the window to black and draws every cell, or,
  // where the erase itself paints black, every cell that is not blank.
  void invalidate() { known_ = false; }
  // The terminal window's size, 0 when not known. A full repaint also blanks
  // what lies beyond the 80x25 screen in black, since an erase alone leaves
  // the terminal's default background on terminals without background
  // colour erase (GNU screen by default).
  void setWindowSize(int rows, int columns) {
    windowRows_ = rows;
    windowColumns_ = columns;
  }
  // What the window shows while it is too small for the screen: the notice
  // in light grey on black, the cursor hidden. Where an erase leaves the
  // terminal's own background, the cells around the text are painted black,
  // up to kBlackRowsBound rows and kBlackColumnsBound columns.
  std::string smallWindowNotice() const;
  // The sequence that gives the cursor back the terminal's default shape.
  std::string_view defaultCursorShape() const;
  // The colours of a blank cell (light grey on black), from any colours.
  std::string blankColors() const;

  ColorMode colorMode() const { return colors_; }
  CursorStyle cursorStyle() const { return cursorStyle_; }
  // Told once the terminal has answered, before the first frame.
  void setEraseFill(EraseFill erase) { erase_ = erase; }

 private:
  struct Attributes {
    int foreground = 7;
    int background = 0;
    bool blink = false;
    bool operator==(const Attributes&) const = default;
  };
  struct Place {
    int row;
    int column;  // kColumns + 1 right after column 80 was written
    bool operator==(const Place&) const = default;
  };

  using Cells = std::array<std::array<ScreenCell, kColumns>, kRows>;
  // Writes the cells of `next` that differ from what is shown, from cell
  // `from` (row-major, 0-based) on. `full`: every cell is written, but for
  // what the window's erase left. `restTried`: the erase of the rest of the
  // screen was weighed already.
  void writeChanges(std::string& out, const Cells& next, int from, bool full, bool restTried);
  // What the renderer holds of the terminal, to weigh ways of writing a frame.
  struct Snapshot {
    Cells shown;
    std::optional<Place> cursor;
    std::optional<Attributes> attributes;
  };
  Snapshot snapshot() const;
  void restore(const Snapshot& state);
  // Writes the shorter of two ways to show `next` with the cursor then at
  // `cursorAt`: its changes, or the screen erased and drawn.
  void writeShortest(std::string& out, const Cells& next, std::optional<Place> cursorAt);
  // The screen erased in `clearingBlank`, then its other cells drawn.
  void redrawFromClear(std::string& out, const Cells& next);
  // The commonest blank of `next`, where an erase of the whole window in it
  // leaves exactly that blank (black beyond a larger window's screen).
  std::optional<ScreenCell> clearingBlank(const Cells& next) const;
  // The first cell (row-major, 0-based) from which every cell is the last
  // cell's blank, where one erase to the end of the screen could clear them.
  int blankRestStart(const Cells& next) const;
  // The shown cells from the cursor up to (row, column), rewritten, where the
  // cursor stands a few cells before it on the row; `attributes` follows them.
  std::optional<std::string> rewrittenGap(int row, int column, std::optional<Attributes>& attributes) const;
  // Moves the cursor, or rewrites the cells on the way where that is shorter.
  void stepTo(std::string& out, int row, int column);
  // Where the erase paints the background in force: clears the changed
  // blanks from (row, column) on with an erase where that is shorter than
  // writing them, and says up to which column of the row it dealt with them.
  int writeBlankRun(std::string& out, const Cells& next, int row, int column);
  // The same for the whole rest of the screen, which is one blank.
  void writeBlankRest(std::string& out, const Cells& next, int from, int rest);
  // Whether an erase from cell `from` to the window's end paints only what
  // the screen has there: the screen's own cells, or beyond them (a larger
  // window) the black the window was cleared to.
  bool mayEraseBeyond(const ScreenCell& blank, bool rows) const;
  void clearWindow(std::string& out);
  void blankBeyondScreen(std::string& out);
  void writeCell(std::string& out, int row, int column, const ScreenCell& cell);
  void moveTo(std::string& out, int row, int column);
  std::string moveSequence(int row, int column) const;
  // What the terminal is told of a cell's attributes (no colours without colour).
  Attributes attributesOf(const ScreenCell& cell) const;
  std::string attributeSequence(const std::optional<Attributes>& from, const ScreenCell& cell) const;
  // Whether the cell looks exactly like one the full repaint's erase leaves.
  bool isEraseBlank(const ScreenCell& cell) const;
  // Whether an erase in the cell's own colours leaves exactly that cell.
  bool isErasable(const ScreenCell& cell) const;
  void appendColor(std::string& out, int pcColor, bool background) const;

  ColorMode colors_;
  CursorStyle cursorStyle_;
  EraseFill erase_;
  bool known_ = false;  // whether shown_ and the fields below describe the terminal
  Cells shown_{};
  // The blank an erase of the whole window is done in.
  ScreenCell clearedTo_{};
  // What the terminal is known to be in; nullopt where it is not known.
  std::optional<Place> cursor_;
  std::optional<Attributes> attributes_;
  std::optional<bool> cursorVisible_;
  std::optional<CursorShape> cursorShape_;
  int windowRows_ = 0;
  int windowColumns_ = 0;
};

}  // namespace kart
