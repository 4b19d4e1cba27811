// Cell, cursor and scrolling rules of the text screen.
#include "console/text_screen.h"

#include "console/number_format.h"

namespace kart {

TextScreen::TextScreen() { clearScreen(); }

void TextScreen::enterTextMode() {
  foreground_ = 7;
  background_ = 0;
  cursorShown_ = false;
  legendShown_ = false;
  clearScreen();
}

ScreenCell TextScreen::blankCell() const {
  return ScreenCell{' ', static_cast<std::uint8_t>(foreground_ % 16),
                    static_cast<std::uint8_t>(background_ % 8), foreground_ >= 16};
}

void TextScreen::clearScreen() {
  for (auto& row : cells_) row.fill(blankCell());
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void TextScreen::moveCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TextScreen::setColors(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
}

void TextScreen::putChar(std::uint8_t character) {
  if (cursorColumn_ > kColumns) newLine();
  ScreenCell c = blankCell();
  c.character = character;
  cells_[cursorRow_ - 1][cursorColumn_ - 1] = c;
  ++cursorColumn_;
}

void TextScreen::scrollUp(int lastRow) {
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

void TextScreen::printItem(std::string_view item, bool endLine) {
  const int left = kColumns + 1 - cursorColumn_;
  if (static_cast<int>(item.size()) > left && cursorColumn_ != 1) newLine();
  for (char ch : item) putChar(static_cast<std::uint8_t>(ch));
  if (endLine) newLine();
}

void TextScreen::printText(std::string_view text, bool endLine) { printItem(text, endLine); }

void TextScreen::printNumber(std::int16_t value, bool endLine) {
  printItem(formatNumber(value) + ' ', endLine);
}

void TextScreen::printNumber(std::int32_t value, bool endLine) {
  printItem(formatNumber(value) + ' ', endLine);
}

void TextScreen::printNumber(float value, bool endLine) {
  printItem(formatNumber(value) + ' ', endLine);
}

ScreenCell TextScreen::displayCell(int row, int column) const {
  if (row != kRows || !legendShown_) return cell(row, column);
  // Ten keys of eight columns each: the key number, then its (empty) label.
  ScreenCell c{' ', 7, 0, false};
  const int key = (column - 1) / 8 + 1;
  const int offset = (column - 1) % 8;
  if (key < 10 && offset == 0) c.character = static_cast<std::uint8_t>('0' + key);
  if (key == 10 && offset < 2) c.character = offset == 0 ? '1' : '0';
  return c;
}

}  // namespace kart
