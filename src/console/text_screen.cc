// Cell, cursor and scrolling rules of the text screen.
#include "console/text_screen.h"

#include <cassert>

#include "console/number_format.h"

namespace kart {

// Text and numbers pass through printItem, which decides whether the item fits on the row, then
// putChar, which stores one cell and advances the cursor. Rows and columns count from 1 in the
// calls and from 0 in cells_. Written and blanked cells alike take the colours in force, so
// colours must be set before printing, clearing or scrolling.
TextScreen::TextScreen() { clearScreen(); }

void TextScreen::enterTextMode() {
  setColors(Color::LightGrey, Color::Black);
  cursorShown_ = false;
  legendShown_ = false;
  clearScreen();
}

// The modulo keeps the background within 0 to 7: colour 12 is stored as 4.
ScreenCell TextScreen::blankCell() const {
  return ScreenCell{' ', static_cast<std::uint8_t>(foreground_),
                    static_cast<std::uint8_t>(static_cast<int>(background_) % 8), blink_};
}

void TextScreen::clearScreen() {
  for (auto& row : cells_) row.fill(blankCell());
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++clearCount_;
}

void TextScreen::moveCursor(int row, int column) {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TextScreen::setColors(Color foreground, Color background, bool blink) {
  foreground_ = foreground;
  background_ = background;
  blink_ = blink;
}

void TextScreen::putChar(std::uint8_t character) {
  // The wrap waits for the next character, so filling column 80 of row 24 does not scroll by
  // itself.
  if (cursorColumn_ > kColumns) newLine();
  ScreenCell c = blankCell();
  c.character = character;
  cells_[cursorRow_ - 1][cursorColumn_ - 1] = c;
  ++cursorColumn_;
}

void TextScreen::putTextAt(int row, int column, TextView text) {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  ScreenCell c = blankCell();
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= kColumns; ++i) {
    c.character = text[i];
    cells_[row - 1][static_cast<std::size_t>(column - 1) + i] = c;
  }
}

void TextScreen::scrollUp(int lastRow) {
  // With lastRow 24, rows 2 to 24 move up, row 24 is blanked and row 25 stays untouched.
  for (int r = 0; r + 1 < lastRow; ++r) cells_[r] = cells_[r + 1];
  cells_[lastRow - 1].fill(blankCell());
  ++scrollCount_;
}

void TextScreen::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < kScrollRows) {
    ++cursorRow_;
  } else {
    scrollUp(kScrollRows);
    // A cursor placed on row 25 comes back to row 24.
    cursorRow_ = kScrollRows;
  }
}

void TextScreen::newLineAllRows() {
  cursorColumn_ = 1;
  if (cursorRow_ < kRows) {
    ++cursorRow_;
  } else {
    scrollUp(kRows);
  }
}

void TextScreen::showCursor(bool shown) { cursorShown_ = shown; }

void TextScreen::printItem(TextView item, bool endLine) {
  const int left = kColumns + 1 - cursorColumn_;
  // At column 75 six columns are left, so seven characters start on the next row. At column 1 a
  // longer item is written anyway and wraps in putChar.
  if (static_cast<int>(item.size()) > left && cursorColumn_ != 1) newLine();
  for (unsigned char ch : item) putChar(ch);
  // After an item ending in column 80 this moves down one row, not two, since putChar has not
  // wrapped yet.
  if (endLine) newLine();
}

void TextScreen::printText(TextView text, bool endLine) { printItem(text, endLine); }

void TextScreen::printText(std::string_view utf8, bool endLine) { printItem(cp850(utf8), endLine); }

// A number is its text in the number format and one blank after it.
void TextScreen::printNumber(std::int16_t value, bool endLine) { printText(formatNumber(value) + ' ', endLine); }

void TextScreen::printNumber(std::int32_t value, bool endLine) { printText(formatNumber(value) + ' ', endLine); }

void TextScreen::printNumber(float value, bool endLine) { printText(formatNumber(value) + ' ', endLine); }

ScreenCell TextScreen::displayCell(int row, int column) const {
  if (row != kRows || !legendShown_) return cell(row, column);
  // Ten keys of eight columns each: the key number, then its (empty) label.
  ScreenCell c{' ', static_cast<std::uint8_t>(Color::LightGrey), static_cast<std::uint8_t>(Color::Black), false};
  // Columns 73 to 80 give key 10, whose two digits take offsets 0 and 1.
  const int key = (column - 1) / 8 + 1;
  const int offset = (column - 1) % 8;
  if (key < 10 && offset == 0) c.character = static_cast<std::uint8_t>('0' + key);
  if (key == 10 && offset < 2) c.character = offset == 0 ? '1' : '0';
  return c;
}

}  // namespace kart
