// Cell, cursor, fit and scroll rules of the text screen.
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace kart {
namespace {

using testing::rowText;

// Trailing blanks are dropped so that tests can compare the used part of a row. On a row of blanks
// `find_last_not_of` returns `npos`, and adding 1 wraps it to 0, so the result is an empty string.
std::string trimmed(const TextScreen& s, int row) {
  std::string t = rowText(s, row);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(TextScreen, TextOf79CharactersFromColumn2EndsTheRowWithoutAnEmptyRow) {
  TextScreen s;
  // Columns 2 to 80 hold exactly 79 characters, so the text fills the row. The line end must then
  // move down one row, to 17, and not wrap first and end on 18.
  s.moveCursor(16, 2);
  s.printText(Text(79, 'x'), true);
  EXPECT_EQ(s.cell(16, 80).character, 'x');
  EXPECT_EQ(s.cursorRow(), 17);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(TextScreen, ItemAfterAFullRowStartsOnTheNextRow) {
  TextScreen s;
  s.moveCursor(3, 71);
  s.printText("0123456789", false);
  // Column 81 marks a full row: 71 + 10. The cursor stays on row 3 until the next item is printed,
  // which then starts at column 1 of row 4.
  EXPECT_EQ(s.cursorColumn(), 81);
  s.printText("ab", false);
  EXPECT_EQ(s.cell(4, 1).character, 'a');
  EXPECT_EQ(s.cell(4, 2).character, 'b');
  s.moveCursor(6, 71);
  s.printText("0123456789", false);
  s.printNumber(std::int16_t{5}, false);
  EXPECT_EQ(trimmed(s, 7), " 5");
}

TEST(TextScreen, FitRuleMovesWholeItemsToTheNextRow) {
  struct Case {
    int column;
    int length;
    int startRow;
    int startColumn;
  };
  // An item ends at column + length - 1. From 48 that is 87, past 80, so the whole item moves to
  // row 6; from 41 it is exactly 80 and stays. With 100 characters no row could hold it, so it
  // starts in place and wraps.
  for (const Case c : {Case{48, 40, 6, 1}, Case{41, 40, 5, 41}, Case{1, 100, 5, 1}}) {
    TextScreen s;
    s.moveCursor(5, c.column);
    s.printText(Text(static_cast<std::size_t>(c.length), '#'), false);
    EXPECT_EQ(s.cell(c.startRow, c.startColumn).character, '#') << c.column << " " << c.length;
    if (c.startColumn > 1) {
      EXPECT_EQ(s.cell(c.startRow, c.startColumn - 1).character, ' ');
    }
  }
  TextScreen s;
  s.moveCursor(5, 1);
  s.printText(Text(100, '#'), false);
  EXPECT_EQ(trimmed(s, 6), std::string(20, '#'));
}

TEST(TextScreen, NumberThatDoesNotFitMovesToTheNextRow) {
  TextScreen s;
  // The number takes 8 cells, a blank on each side of 6 digits. From column 75 it would end at 82,
  // so it moves; from 73, below, it ends at 80 with its trailing blank and stays.
  s.moveCursor(2, 75);
  s.printNumber(std::int32_t{225000}, true);
  EXPECT_EQ(trimmed(s, 2), "");
  EXPECT_EQ(trimmed(s, 3), " 225000");
  EXPECT_EQ(s.cursorRow(), 4);

  TextScreen t;
  t.moveCursor(2, 73);
  t.printNumber(std::int32_t{225000}, true);
  EXPECT_EQ(t.cell(2, 79).character, '0');
  EXPECT_EQ(t.cell(2, 80).character, ' ');
  EXPECT_EQ(t.cursorRow(), 3);
  EXPECT_EQ(t.cursorColumn(), 1);
}

TEST(TextScreen, EmptyTextOnlyEndsTheLine) {
  TextScreen s;
  s.moveCursor(4, 10);
  s.printText("", false);
  EXPECT_EQ(s.cursorRow(), 4);
  EXPECT_EQ(s.cursorColumn(), 10);
  s.printText("", true);
  EXPECT_EQ(s.cursorRow(), 5);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(TextScreen, EndOfLineOnRows24And25ScrollsRows1To24Only) {
  for (int row : {24, 25}) {
    TextScreen s;
    for (int r = 1; r <= 25; ++r) {
      s.moveCursor(r, 1);
      s.printText("row" + std::to_string(r), false);
    }
    // The colours change only after the rows are written, so foreground 2 in row 24 shows that the
    // scrolled-in blanks take the colours in force and not those of the old text.
    s.setColors(Color::Green, Color::Black);
    s.moveCursor(row, 10);
    s.newLine();
    EXPECT_EQ(trimmed(s, 1), "row2");
    EXPECT_EQ(trimmed(s, 23), "row24");
    EXPECT_EQ(trimmed(s, 24), "");
    EXPECT_EQ(s.cell(24, 1).foreground, 2);
    EXPECT_EQ(trimmed(s, 25), "row25");
    EXPECT_EQ(s.cursorRow(), 24);
    EXPECT_EQ(s.cursorColumn(), 1);
  }
}

TEST(TextScreen, ClearUsesTheColorsInForceAndLaterColorsChangeNoCell) {
  TextScreen s;
  s.setColors(Color::Green, Color::Black);
  s.clearScreen();
  EXPECT_EQ(s.cell(13, 40), (ScreenCell{' ', 2, 0, false}));
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 1);
  s.printText("a", false);
  s.setColors(Color::LightGrey, Color::Black);
  EXPECT_EQ(s.cell(1, 1).foreground, 2);
}

TEST(TextScreen, BackgroundsAreReducedAndBlinkKept) {
  TextScreen s;
  // A background keeps only its lower three bits: 9 becomes 1, 15 becomes 7 and 8 becomes 0. The
  // foreground keeps its full value, as the 15 below shows.
  s.setColors(Color::Red, Color::LightBlue, true);
  s.putChar('z');
  EXPECT_EQ(s.cell(1, 1), (ScreenCell{'z', 4, 1, true}));
  // Blanks take the same reduced colours, whether cleared or scrolled in.
  s.clearScreen();
  EXPECT_EQ(s.cell(25, 80), (ScreenCell{' ', 4, 1, true}));
  s.setColors(Color::White, Color::White, true);
  s.moveCursor(24, 1);
  s.newLine();
  EXPECT_EQ(s.cell(24, 1), (ScreenCell{' ', 15, 7, true}));
  s.setColors(Color::White, Color::DarkGrey);
  s.putChar('y');
  EXPECT_EQ(s.cell(24, 1), (ScreenCell{'y', 15, 0, false}));
}

TEST(TextScreen, MoveWhileTheRowIsFullPlacesTheNextCharacterThere) {
  TextScreen s;
  s.moveCursor(9, 80);
  s.putChar('a');
  // The move must cancel the wrap left pending by the full row, or 'b' would land on row 10.
  s.moveCursor(9, 5);
  s.putChar('b');
  EXPECT_EQ(s.cell(9, 5).character, 'b');
  EXPECT_EQ(trimmed(s, 10), "");
}

TEST(TextScreen, AccentedLettersTakeOneCellEach) {
  TextScreen s;
  // Four letters fill columns 77 to 80. Counted as eight UTF-8 bytes they would not fit and would
  // move to row 2.
  s.moveCursor(1, 77);
  s.printText("ãÃÈÍ"_cp, false);
  EXPECT_EQ(s.cell(1, 77).character, 0xC6);
  EXPECT_EQ(s.cell(1, 80).character, 0xD6);
  EXPECT_EQ(trimmed(s, 1).size(), 76u + 8u);  // four two-byte UTF-8 letters
}

// Screens only ever move within rows 1 to 25 and columns 1 to 80; a move
// outside is a fault that a debug build stops at.
TEST(TextScreenDeathTest, MoveOutsideTheScreenStopsADebugBuild) {
  TextScreen s;
  // With NDEBUG defined the macro just runs the statement and expects no death.
  EXPECT_DEBUG_DEATH(s.moveCursor(26, 1), "");
  EXPECT_DEBUG_DEATH(s.moveCursor(0, 1), "");
  EXPECT_DEBUG_DEATH(s.moveCursor(1, 81), "");
}

TEST(TextScreen, BreakLineFeedReachesRow25AndScrollsAllRows) {
  TextScreen s;
  s.moveCursor(25, 1);
  s.printText("last", false);
  s.moveCursor(24, 3);
  // From row 24 this only steps down to row 25. The second call scrolls, which lifts "last" by a
  // single row to 24.
  s.newLineAllRows();
  EXPECT_EQ(s.cursorRow(), 25);
  s.newLineAllRows();
  EXPECT_EQ(trimmed(s, 24), "last");
  EXPECT_EQ(trimmed(s, 25), "");
  EXPECT_EQ(s.cursorRow(), 25);
}

}  // namespace
}  // namespace kart
