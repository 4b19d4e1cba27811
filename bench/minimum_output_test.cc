// The output reference must be right for the budget it sets to mean anything:
// motion costs against byte sequences counted by hand, colour runs, the
// writer's memory of the terminal between transitions, and the cursor.
#include "support/minimum_output.h"

#include <gtest/gtest.h>

#include <string>

namespace kart::bench {
namespace {

TEST(CheapestMove, MatchesTheShortestSequence) {
  struct Case {
    int fromRow, fromColumn, row, column;
    std::string shortest;
  };
  const Case cases[] = {
      {5, 10, 5, 10, ""},
      {5, 10, 5, 9, "\b"},
      {5, 10, 5, 7, "\b\b\b"},
      {5, 10, 5, 5, "\x1b[5D"},        // 4 BS would be as long; CR + CUF 4 is 5
      {5, 10, 5, 11, "\x1b[C"},
      {5, 10, 5, 40, "\x1b[30C"},
      {5, 10, 6, 1, "\r\n"},
      {5, 10, 6, 10, "\n"},
      {5, 10, 9, 10, "\x1b[4B"},       // as long as 4 LF; either is 4
      {5, 10, 4, 10, "\x1b[A"},
      {20, 70, 3, 2, "\x1b[3;2H"},
      {20, 70, 1, 1, "\x1b[H"},
      {20, 70, 20, 1, "\r"},
      {20, 70, 20, 30, "\x1b[30G"},    // CHA beats CR + CUF 29 and CUB 40
      // After column 80 the column is not known: no relative horizontal move.
      {7, 81, 7, 79, "\x1b[79G"},
      {7, 81, 8, 1, "\r\n"},
      {7, 81, 8, 2, "\r\n\x1b[C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cheapestMove(c.fromRow, c.fromColumn, c.row, c.column), c.shortest.size())
        << c.fromRow << "," << c.fromColumn << " -> " << c.row << "," << c.column;
  }
}

TEST(ColorChange, CountsOnlyWhatChanges) {
  const ScreenCell grey{' ', 7, 0, false};
  EXPECT_EQ(colorChangeBytes(grey, grey), 0u);
  EXPECT_EQ(colorChangeBytes(grey, ScreenCell{'x', 7, 0, false}), 0u);  // the character is no colour
  EXPECT_EQ(colorChangeBytes(grey, ScreenCell{' ', 12, 0, false}), std::string("\x1b[91m").size());
  EXPECT_EQ(colorChangeBytes(grey, ScreenCell{' ', 2, 1, false}), std::string("\x1b[32;44m").size());
  EXPECT_EQ(colorChangeBytes(grey, ScreenCell{' ', 7, 0, true}), std::string("\x1b[5m").size());
  EXPECT_EQ(colorChangeBytes(ScreenCell{' ', 7, 0, true}, grey), std::string("\x1b[25m").size());
}

class MinimalWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.enterTextMode();
    writer.transition(screen);
  }
  TextScreen screen;
  MinimalWriter writer;
};

TEST_F(MinimalWriterTest, AnUnchangedScreenCostsNothing) {
  EXPECT_EQ(writer.transition(screen).total(), 0u);
  screen.moveCursor(10, 10);
  screen.printText("Sua Escolha : ", false);
  writer.transition(screen);
  EXPECT_EQ(writer.transition(screen).total(), 0u);
}

TEST_F(MinimalWriterTest, OneRunOneMoveOneColor) {
  screen.moveCursor(10, 20);
  screen.setColors(Color::Green, Color::Black);
  screen.printText("Ana", false);
  const TransitionCost cost = writer.transition(screen);
  EXPECT_EQ(cost.runs, 1u);
  EXPECT_EQ(cost.changedCells, 3u);
  EXPECT_EQ(cost.moveBytes, std::string("\x1b[10;20H").size());
  EXPECT_EQ(cost.cellBytes, 3u);
  EXPECT_EQ(cost.colorBytes, std::string("\x1b[32m").size());
  EXPECT_EQ(cost.cursorBytes, 0u);  // hidden before and after
}

TEST_F(MinimalWriterTest, EachRunPaysAMoveFromWhereTheLastEnded) {
  screen.moveCursor(3, 1);
  screen.printText("ab", false);
  screen.moveCursor(3, 6);
  screen.printText("c", false);
  screen.moveCursor(4, 1);
  screen.printText("d", false);
  const TransitionCost cost = writer.transition(screen);
  EXPECT_EQ(cost.runs, 3u);
  // From the top-left corner two LF, then from column 3 to 6 (CUF 3), then CR LF.
  EXPECT_EQ(cost.moveBytes, std::string("\n\n").size() + std::string("\x1b[3C").size() + 2);
}

TEST_F(MinimalWriterTest, AccentedCharactersCostTheirUtf8Bytes) {
  screen.printText("Vitórias"_cp, false);
  EXPECT_EQ(writer.transition(screen).cellBytes, std::string("Vitórias").size());
}

TEST_F(MinimalWriterTest, ErasingOneTypedCharacterAtAPrompt) {
  // The menu redraw after an answer that matched nothing: the typed "9"
  // goes and the cursor comes back over it.
  screen.moveCursor(20, 15);
  screen.printText("Sua Escolha : 9", false);
  screen.showCursor(true);
  writer.transition(screen);
  screen.moveCursor(20, 29);
  screen.printText(" ", false);
  screen.moveCursor(20, 29);
  const TransitionCost cost = writer.transition(screen);
  EXPECT_EQ(cost.total(), std::string("\b \b").size());
}

// Old text replaced by blanks: an erase in the blank's colours where that
// is shorter than the blanks. ECH within a line, EL to its end, ED to the end
// of the screen.
TEST_F(MinimalWriterTest, BlanksOverOldTextAreErased) {
  for (int row = 2; row <= 20; row += 2) {
    screen.moveCursor(row, 1);
    screen.printText("Uma linha de texto, longa o bastante para que apaga-la compense mais", false);
  }
  writer.transition(screen);
  struct Case {
    const char* name;
    int row, column, count;
    std::string expected;  // the cheapest bytes for the change
  };
  const Case cases[] = {
      {"InsideALine", 2, 5, 40, "\x1b[2;5H\x1b[40X"},
      {"ToTheEndOfALine", 4, 10, 71, "\x1b[4;10H\x1b[K"},
  };
  for (const Case& c : cases) {
    TextScreen next = screen;
    next.moveCursor(c.row, c.column);
    next.printText(Text(static_cast<std::size_t>(c.count), ' '), false);
    MinimalWriter from = writer;
    const TransitionCost cost = from.transition(next);
    EXPECT_EQ(cost.total(), c.expected.size()) << c.name;
    EXPECT_EQ(cost.eraseBytes, c.expected.size() - c.expected.find('H') - 1) << c.name;
  }
  TextScreen cleared = screen;
  cleared.clearScreen();
  EXPECT_EQ(writer.transition(cleared).total(), std::string("\x1b[2;1H\x1b[J").size() - 2);  // LF LF, then ED
}

TEST_F(MinimalWriterTest, ShowingAndHidingTheCursor) {
  screen.moveCursor(5, 5);
  screen.showCursor(true);
  // A move, the shape (never set before) and CSI ? 25 h.
  EXPECT_EQ(writer.transition(screen).cursorBytes, std::string("\x1b[5;5H").size() + 5 + 6);
  screen.showCursor(false);
  EXPECT_EQ(writer.transition(screen).cursorBytes, 6u);
  screen.showCursor(true);
  EXPECT_EQ(writer.transition(screen).cursorBytes, 6u);  // same place, same shape
}

TEST_F(MinimalWriterTest, TheLegendCountsAsShown) {
  screen.setLegendShown(true);
  EXPECT_GT(writer.transition(screen).changedCells, 0u);
  screen.setLegendShown(false);
  EXPECT_GT(writer.transition(screen).changedCells, 0u);
}

}  // namespace
}  // namespace kart::bench
