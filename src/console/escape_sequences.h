// Every control sequence the game sends to a terminal, named once. The
// renderer draws with them and the POSIX terminal sets its modes up and back
// with them. CSI is ESC [; numbers are decimal, separated by ';'.
#pragma once

#include <string>
#include <string_view>

namespace kart::escape {

inline constexpr std::string_view kCsi = "\x1b[";  // Control Sequence Introducer

// --- Modes: set at start, reset on every ending ------------------------------

// A character in column 80 never wraps.
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
// Pasted text comes between CSI 200~ and CSI 201~.
inline constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
// Keypad keys send SS3 sequences; numeric mode is the keypad as users have it.
inline constexpr std::string_view kKeypadApplication = "\x1b=";
inline constexpr std::string_view kKeypadNumeric = "\x1b>";
inline constexpr std::string_view kCursorShown = "\x1b[?25h";
inline constexpr std::string_view kCursorHidden = "\x1b[?25l";

// --- Cursor shapes -------------------------------------------------------------

// DECSCUSR, CSI Ps SP q (xterm, VTE, kitty, rxvt, tmux).
inline constexpr std::string_view kCursorBlinkingUnderline = "\x1b[3 q";
inline constexpr std::string_view kCursorBlinkingBlock = "\x1b[1 q";
inline constexpr std::string_view kCursorDefaultShape = "\x1b[0 q";
// The Linux console's CSI ? Ps c, which would print DECSCUSR's "q".
inline constexpr std::string_view kLinuxCursorUnderline = "\x1b[?2c";
inline constexpr std::string_view kLinuxCursorLowerHalf = "\x1b[?4c";
inline constexpr std::string_view kLinuxCursorDefaultShape = "\x1b[?0c";

// --- Drawing -------------------------------------------------------------------

// Cursor to row 1, column 1, then the whole window erased (in the background
// in force, on terminals with background colour erase).
inline constexpr std::string_view kHomeAndErase = "\x1b[H\x1b[2J";

// Erases that leave the cursor where it is and fill, on terminals with
// background colour erase, in the background in force: to the end of the
// line (EL), to the end of the screen (ED), and n characters from the cursor
// on (ECH, CSI n X); and from the line's start to the cursor, the cursor's
// cell included (EL 1).
inline constexpr std::string_view kEraseToEndOfLine = "\x1b[K";
inline constexpr std::string_view kEraseToStartOfLine = "\x1b[1K";
inline constexpr std::string_view kEraseToEndOfScreen = "\x1b[J";
inline constexpr char kEraseCharacters = 'X';

// Select Graphic Rendition: CSI parameters m. The parameters: reset (the
// terminal's own colours, no blink), blink on and off, and the bases to which
// an ANSI colour 0-7 is added: the palette's first eight, its bright eight,
// and the background.
inline constexpr char kSgrFinal = 'm';
inline constexpr int kSgrReset = 0;
inline constexpr int kSgrBlink = 5;
inline constexpr int kSgrNoBlink = 25;
inline constexpr int kSgrForeground = 30;
inline constexpr int kSgrBrightForeground = 90;
inline constexpr int kSgrBackground = 40;
inline constexpr std::string_view kSgrForeground256 = "38;5;";  // then a 256-colour palette index
inline constexpr std::string_view kSgrBackground256 = "48;5;";
inline constexpr std::string_view kSgrForegroundRgb = "38;2;";  // then red;green;blue
inline constexpr std::string_view kSgrBackgroundRgb = "48;2;";
// Attributes reset alone.
inline constexpr std::string_view kAttributesReset = "\x1b[0m";

// Cursor moves by n (CSI n A/B/C/D; the 1 is left out).
inline constexpr char kCursorUp = 'A';
inline constexpr char kCursorDown = 'B';
inline constexpr char kCursorForward = 'C';
inline constexpr char kCursorBack = 'D';

inline void appendCsi(std::string& out, int n, char final) {
  out += kCsi;
  if (n != 1) out += std::to_string(n);
  out += final;
}

// Cursor position, CSI row;column H, with the 1s left out (CSI H is 1;1).
inline void appendCursorPosition(std::string& out, int row, int column) {
  out += kCsi;
  if (row != 1 || column != 1) out += std::to_string(row);
  if (column != 1) {
    out += ';';
    out += std::to_string(column);
  }
  out += 'H';
}

// xterm's window operation 8: resize the text area to rows x columns. Most
// terminals ignore it, and xterm itself only with allowWindowOps.
inline void appendWindowSizeRequest(std::string& out, int rows, int columns) {
  out += kCsi;
  out += "8;" + std::to_string(rows) + ';' + std::to_string(columns) + 't';
}

}  // namespace kart::escape
