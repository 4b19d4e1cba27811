// The 80x25 colour text screen as pure data: cells, a cursor with its row-full
// state, the colours in force and the cursor's visibility and shape. It does no
// I/O; a renderer shows it on a real terminal. Rows 1 to 24 scroll, row 25 never.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/cp850.h"

namespace kart {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kScrollRows = 24;

// The 16 colours of the PC text palette, by their numbers there. The game
// prints in light grey, green, blue and red, always on black.
enum class Color : std::uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

// A cell keeps its colours as palette numbers, which is what a renderer maps.
struct ScreenCell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = 7;  // 0 to 15
  std::uint8_t background = 0;  // 0 to 7
  bool blink = false;
  bool operator==(const ScreenCell&) const = default;
};

enum class CursorShape : std::uint8_t { Underline, HalfBlock };

class TextScreen {
 public:
  TextScreen();

  void enterTextMode();
  void clearScreen();
  // Row 1 to 25, column 1 to 80.
  void moveCursor(int row, int column);
  // A background beyond 7 shows as its low three bits; blink is never used by
  // the game.
  void setColors(Color foreground, Color background, bool blink = false);
  void printText(TextView text, bool endLine);
  // A text of the source, in UTF-8: printed as its code page 850 conversion.
  void printText(std::string_view utf8, bool endLine);
  void printNumber(std::int16_t value, bool endLine);
  void printNumber(std::int32_t value, bool endLine);
  void printNumber(float value, bool endLine);
  void putChar(std::uint8_t character);
  // Writes text into a row from a column on, in the colours in force, cut at
  // the row's end; the cursor stays where it is.
  void putTextAt(int row, int column, TextView text);
  void newLine();
  // The line feed of the break message: like newLine, but row 25 takes part:
  // from row 24 the cursor goes to row 25, and on row 25 all 25 rows scroll.
  void newLineAllRows();
  void showCursor(bool shown);
  void setCursorShape(CursorShape shape) { cursorShape_ = shape; }
  // The function-key legend that Ctrl+T shows over row 25.
  void setLegendShown(bool shown) { legendShown_ = shown; }

  const ScreenCell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  // What the display shows at a cell: the legend over row 25 while it is shown.
  ScreenCell displayCell(int row, int column) const;
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }  // 81 while the row is full
  bool cursorShown() const { return cursorShown_; }
  CursorShape cursorShape() const { return cursorShape_; }
  bool legendShown() const { return legendShown_; }
  Color foreground() const { return foreground_; }
  Color background() const { return background_; }
  bool blink() const { return blink_; }
  // Rows scrolled since creation; line input follows its text up with it.
  std::uint64_t scrollCount() const { return scrollCount_; }
  // Clears since creation: each one starts a screen of the game.
  std::uint64_t clearCount() const { return clearCount_; }

 private:
  ScreenCell blankCell() const;
  void scrollUp(int lastRow);
  void printItem(TextView item, bool endLine);

  std::array<std::array<ScreenCell, kColumns>, kRows> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  Color foreground_ = Color::LightGrey;
  Color background_ = Color::Black;
  bool blink_ = false;
  bool cursorShown_ = false;
  CursorShape cursorShape_ = CursorShape::Underline;
  bool legendShown_ = false;
  std::uint64_t scrollCount_ = 0;
  std::uint64_t clearCount_ = 0;
};

}  // namespace kart
