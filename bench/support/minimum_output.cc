// The minimal writer's cost rules. Every figure here is the length of a byte
// sequence a VT-style terminal accepts; none of them is ever sent anywhere.
#include "support/minimum_output.h"

#include <algorithm>
#include <string>

#include "console/cp850.h"

namespace kart::bench {
namespace {

std::size_t digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// CSI n F, with n left out when it is 1.
std::size_t csiCounted(int n) { return 3 + (n == 1 ? 0 : digits(n)); }

std::size_t absolutePosition(int row, int column) {
  if (row == 1 && column == 1) return 3;  // CSI H
  return 3 + digits(row) + (column == 1 ? 0 : 1 + digits(column));
}

// To a column of the same row; fromColumn 81 means the column is not known.
std::size_t horizontal(int fromColumn, int column) {
  const std::size_t viaReturn = 1 + (column > 1 ? csiCounted(column - 1) : 0);
  const std::size_t absolute = column == 1 ? 1 : 3 + digits(column);  // CR or CHA
  std::size_t best = std::min(viaReturn, absolute);
  if (fromColumn > kColumns) return best;
  if (column == fromColumn) return 0;
  if (column < fromColumn) {
    const int left = fromColumn - column;
    best = std::min({best, static_cast<std::size_t>(left), csiCounted(left)});  // BS each, or CUB
  } else {
    best = std::min(best, csiCounted(column - fromColumn));  // CUF
  }
  return best;
}

std::size_t vertical(int fromRow, int row) {
  if (row == fromRow) return 0;
  const std::size_t absolute = 3 + (row == 1 ? 0 : digits(row));  // VPA
  if (row > fromRow) {
    const int down = row - fromRow;
    return std::min({absolute, static_cast<std::size_t>(down), csiCounted(down)});  // LF each, or CUD
  }
  return std::min(absolute, csiCounted(fromRow - row));  // CUU
}

bool sameAttributes(const ScreenCell& a, const ScreenCell& b) {
  return a.foreground == b.foreground && a.background == b.background && a.blink == b.blink;
}

std::size_t cellBytes(std::uint8_t character) {
  std::string utf8;
  appendUtf8(utf8, cp850ToUnicode(character));
  return utf8.size();
}

}  // namespace

std::size_t cheapestMove(int fromRow, int fromColumn, int row, int column) {
  if (fromRow == row && fromColumn == column) return 0;
  return std::min(absolutePosition(row, column), vertical(fromRow, row) + horizontal(fromColumn, column));
}

std::size_t colourChangeBytes(const ScreenCell& from, const ScreenCell& to) {
  std::size_t parameters = 0;
  std::size_t length = 0;
  auto add = [&](std::size_t size) {
    ++parameters;
    length += size;
  };
  if (from.foreground != to.foreground) add(2);           // 3x or 9x
  if (from.background != to.background) add(2);           // 4x
  if (from.blink != to.blink) add(to.blink ? 1 : 2);      // 5 or 25
  if (parameters == 0) return 0;
  return 2 + length + (parameters - 1) + 1;  // CSI ... m
}

MinimalWriter::MinimalWriter() {
  for (auto& row : shown_) row.fill(ScreenCell{});
}

TransitionCost MinimalWriter::transition(const TextScreen& next) {
  TransitionCost cost;
  for (int row = 1; row <= kRows; ++row) {
    auto& shownRow = shown_[static_cast<std::size_t>(row - 1)];
    int column = 1;
    while (column <= kColumns) {
      if (next.displayCell(row, column) == shownRow[static_cast<std::size_t>(column - 1)]) {
        ++column;
        continue;
      }
      ++cost.runs;
      cost.moveBytes += cheapestMove(row_, column_, row, column);
      row_ = row;
      for (; column <= kColumns; ++column) {
        const ScreenCell cell = next.displayCell(row, column);
        ScreenCell& shown = shownRow[static_cast<std::size_t>(column - 1)];
        if (cell == shown) break;
        if (!sameAttributes(cell, attributes_)) {
          cost.colourBytes += colourChangeBytes(attributes_, cell);
          attributes_ = cell;
        }
        cost.cellBytes += cellBytes(cell.character);
        ++cost.changedCells;
        shown = cell;
      }
      column_ = column;  // kColumns + 1 when the run reached the last column
    }
  }

  if (next.cursorShown()) {
    const int column = std::min(next.cursorColumn(), kColumns);
    cost.cursorBytes += cheapestMove(row_, column_, next.cursorRow(), column);
    row_ = next.cursorRow();
    column_ = column;
    const int shape = next.cursorShape() == CursorShape::Underline ? 0 : 1;
    if (cursorShape_ != shape) cost.cursorBytes += 5;  // CSI Ps SP q
    cursorShape_ = shape;
    if (!cursorShown_) cost.cursorBytes += 6;  // CSI ? 25 h
    cursorShown_ = true;
  } else if (cursorShown_) {
    cost.cursorBytes += 6;  // CSI ? 25 l
    cursorShown_ = false;
  }
  return cost;
}

}  // namespace kart::bench
