// The reference the renderer's output is judged against: the fewest bytes a
// writer needs for a screen transition when it pays one cursor move per run of
// changed cells, the bytes of those cells, one colour change per colour run,
// and what it takes to show the cursor where the screen has it. The writer
// keeps its own idea of the terminal from one transition to the next, so that
// a sequence of screens is costed as a real program would have to send it.
//
// Moves are costed with the motions an xterm-class terminal offers (those its
// terminfo lists): CUP, CHA, VPA, the relative CSI motions, CR, BS and LF.
// Colours are costed as the 16-colour SGR parameters (30-37, 90-97, 40-47).
// Blanks that replace old text may be erased instead of written, as xterm
// erases in the colours in force: ECH within a line, EL to its end and ED to
// the end of the screen, where that is shorter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/text_screen.h"

namespace kart::bench {

struct TransitionCost {
  std::size_t changedCells = 0;
  std::size_t runs = 0;
  std::size_t moveBytes = 0;
  std::size_t cellBytes = 0;
  std::size_t colorBytes = 0;
  std::size_t cursorBytes = 0;
  std::size_t eraseBytes = 0;  // ECH, EL and ED
  std::size_t total() const { return moveBytes + cellBytes + colorBytes + cursorBytes + eraseBytes; }
  TransitionCost& operator+=(const TransitionCost& other);
};

// The cheapest motion from (fromRow, fromColumn) to (row, column); fromColumn
// 81 is the state right after column 80 was written, where terminals disagree
// on the column, so only absolute column motions count from there.
std::size_t cheapestMove(int fromRow, int fromColumn, int row, int column);

// The SGR that changes the attributes of `from` into those of `to` (0 if equal).
std::size_t colorChangeBytes(const ScreenCell& from, const ScreenCell& to);

class MinimalWriter {
 public:
  // The terminal as the game's terminal layer leaves it before the first
  // frame: cleared to grey on black, cursor hidden in the top-left corner.
  MinimalWriter();

  // Costs the transition from what the writer believes is shown to `next`
  // (as the display shows it: the legend over row 25 included) and then
  // believes `next` is shown.
  TransitionCost transition(const TextScreen& next);

 private:
  using Cells = std::array<std::array<ScreenCell, kColumns>, kRows>;
  // Costs the changed cells from cell `from` (row-major, 0-based) on; with
  // restTried the erase of the whole rest of the screen was weighed already.
  void costChanges(const Cells& next, int from, bool restTried, TransitionCost& cost);
  // Costs the changed cells of `row` from `column` to `end`, one run.
  void costRun(const Cells& next, int row, int column, int end, TransitionCost& cost);
  // Takes an erase of eraseBytes that blanks cells from..to (row-major),
  // or the writes byCells made of them, whichever costs less.
  void weighErase(std::size_t eraseBytes, int from, int to, const MinimalWriter& byCells,
                  const TransitionCost& byCellsCost, TransitionCost& cost);
  // Costs each run of changed cells of `row` that starts between `from` and
  // `to`; returns the column where the last one ends.
  int costRuns(const Cells& next, int row, int from, int to, TransitionCost& cost);

  Cells shown_{};
  int row_ = 1;
  int column_ = 1;  // kColumns + 1 after a write to column 80
  ScreenCell attributes_{};
  bool cursorShown_ = false;
  int cursorShape_ = -1;  // -1: not set yet
};

}  // namespace kart::bench
