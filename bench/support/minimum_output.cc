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

std::size_t colorChangeBytes(const ScreenCell& from, const ScreenCell& to) {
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

TransitionCost& TransitionCost::operator+=(const TransitionCost& other) {
  changedCells += other.changedCells;
  runs += other.runs;
  moveBytes += other.moveBytes;
  cellBytes += other.cellBytes;
  colorBytes += other.colorBytes;
  cursorBytes += other.cursorBytes;
  eraseBytes += other.eraseBytes;
  return *this;
}

namespace {

// A blank an erase in its own colours leaves exactly: a space, no blink.
bool erasable(const ScreenCell& cell) { return cell.character == ' ' && !cell.blink; }

}  // namespace

void MinimalWriter::costRun(const Cells& next, int row, int column, int end, TransitionCost& cost) {
  const auto& line = next[static_cast<std::size_t>(row - 1)];
  auto& shownLine = shown_[static_cast<std::size_t>(row - 1)];
  ++cost.runs;
  while (column <= end) {
    // A piece of the run: one erasable blank repeated, or cells that are not.
    const ScreenCell first = line[static_cast<std::size_t>(column - 1)];
    const bool blank = erasable(first);
    int last = column;
    while (last < end && (blank ? line[static_cast<std::size_t>(last)] == first
                                : !erasable(line[static_cast<std::size_t>(last)]))) {
      ++last;
    }
    cost.moveBytes += cheapestMove(row_, column_, row, column);
    row_ = row;
    column_ = column;
    std::size_t written = 0;
    std::size_t colors = 0;
    ScreenCell attributes = attributes_;
    for (int c = column; c <= last; ++c) {
      const ScreenCell& cell = line[static_cast<std::size_t>(c - 1)];
      if (!sameAttributes(cell, attributes)) {
        colors += colorChangeBytes(attributes, cell);
        attributes = cell;
      }
      written += cellBytes(cell.character);
    }
    bool erase = false;
    std::size_t eraseBytes = 0;
    if (blank) {
      bool toEnd = true;
      for (int c = last + 1; c <= kColumns && toEnd; ++c) toEnd = line[static_cast<std::size_t>(c - 1)] == first;
      eraseBytes = toEnd ? 3 : csiCounted(last - column + 1);
      // The cursor stays where the erase starts: a move to what follows.
      const std::size_t moveOn = last < end ? cheapestMove(row, column, row, last + 1) : 0;
      erase = colorChangeBytes(attributes_, first) + eraseBytes + moveOn < written + colors;
    }
    if (erase) {
      cost.colorBytes += colorChangeBytes(attributes_, first);
      cost.eraseBytes += eraseBytes;
      attributes_ = first;
    } else {
      cost.colorBytes += colors;
      cost.cellBytes += written;
      attributes_ = attributes;
      column_ = last + 1;  // kColumns + 1 when the piece reached the last column
    }
    cost.changedCells += static_cast<std::size_t>(last - column + 1);
    for (int c = column; c <= last; ++c)
      shownLine[static_cast<std::size_t>(c - 1)] = line[static_cast<std::size_t>(c - 1)];
    column = last + 1;
  }
}

void MinimalWriter::weighErase(std::size_t eraseBytes, int from, int to, const MinimalWriter& byCells,
                               const TransitionCost& byCellsCost, TransitionCost& cost) {
  const int row = from / kColumns + 1;
  const int column = from % kColumns + 1;
  const ScreenCell blank = byCells.shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  TransitionCost erase;
  erase.runs = 1;
  erase.moveBytes = cheapestMove(row_, column_, row, column);
  erase.colorBytes = colorChangeBytes(attributes_, blank);
  erase.eraseBytes = eraseBytes;
  erase.changedCells = byCellsCost.changedCells;
  if (erase.total() >= byCellsCost.total()) {
    *this = byCells;
    cost += byCellsCost;
    return;
  }
  for (int i = from; i <= to; ++i)
    shown_[static_cast<std::size_t>(i / kColumns)][static_cast<std::size_t>(i % kColumns)] = blank;
  row_ = row;
  column_ = column;  // an erase leaves the cursor where it is
  attributes_ = blank;
  cost += erase;
}

void MinimalWriter::costChanges(const Cells& next, int from, bool restTried, TransitionCost& cost) {
  auto at = [&](const Cells& cells, int i) -> const ScreenCell& {
    return cells[static_cast<std::size_t>(i / kColumns)][static_cast<std::size_t>(i % kColumns)];
  };
  // From `rest` on the screen is one erasable blank: one ED may clear it.
  int rest = kRows * kColumns;
  const ScreenCell last = at(next, rest - 1);
  if (!restTried && erasable(last)) {
    while (rest > from && at(next, rest - 1) == last) --rest;
  }
  for (int i = from; i < kRows * kColumns; ++i) {
    if (at(next, i) == at(shown_, i)) continue;
    const int row = i / kColumns + 1;
    const int column = i % kColumns + 1;
    if (i >= rest) {
      // Weighed against going on cell by cell.
      MinimalWriter byCells = *this;
      TransitionCost byCellsCost;
      byCells.costChanges(next, i, true, byCellsCost);
      weighErase(3, i, kRows * kColumns - 1, byCells, byCellsCost, cost);  // CSI J
      return;
    }
    const auto& line = next[static_cast<std::size_t>(row - 1)];
    const ScreenCell cell = line[static_cast<std::size_t>(column - 1)];
    if (erasable(cell)) {
      // The blank's whole stretch, unchanged cells of it included, up to its
      // last changed cell: one erase, or its runs of changed cells.
      int end = column;
      int lastChanged = column;
      while (end < kColumns && line[static_cast<std::size_t>(end)] == cell) {
        ++end;
        if (shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(end - 1)] != cell)
          lastChanged = end;
      }
      MinimalWriter byRuns = *this;
      TransitionCost byRunsCost;
      byRuns.costRuns(next, row, column, lastChanged, byRunsCost);
      const int first = (row - 1) * kColumns + column - 1;
      // EL, or ECH n.
      weighErase(end == kColumns ? 3 : csiCounted(lastChanged - column + 1), first, first + lastChanged - column,
                 byRuns, byRunsCost, cost);
      i += lastChanged - column;
      continue;
    }
    const int end = costRuns(next, row, column, column, cost);
    i += end - column;
  }
}

int MinimalWriter::costRuns(const Cells& next, int row, int from, int to, TransitionCost& cost) {
  const auto& line = next[static_cast<std::size_t>(row - 1)];
  const auto& shownLine = shown_[static_cast<std::size_t>(row - 1)];
  int end = from;
  for (int column = from; column <= to; ++column) {
    if (line[static_cast<std::size_t>(column - 1)] == shownLine[static_cast<std::size_t>(column - 1)]) continue;
    end = column;
    while (end < kColumns && line[static_cast<std::size_t>(end)] != shownLine[static_cast<std::size_t>(end)])
      ++end;
    costRun(next, row, column, end, cost);
    column = end;
  }
  return end;
}

TransitionCost MinimalWriter::transition(const TextScreen& next) {
  TransitionCost cost;
  Cells cells;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
          next.displayCell(row, column);
    }
  }
  costChanges(cells, 0, false, cost);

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
