// The editing table of line input and the redrawing of the cells each key
// changes.
#include "console/line_editor.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/key_decoder.h"
#include "console/typed_answer.h"

namespace kart {
namespace {

// A cell counted from row 1, column 1, 80 to a row. Column 81, where the
// cursor of a full row stands, counts as the first cell of the next row.
std::int64_t cellIndex(int row, int column) { return std::int64_t{row - 1} * kColumns + column - 1; }

// A word is a run of the characters 0 to 9, A to Z and a to z.
bool isWordCharacter(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

LineEditor::LineEditor(TextScreen& screen) : screen_(screen) {
  if (screen_.cursorColumn() > kColumns) {
    screen_.putChar(' ');
    screen_.moveCursor(screen_.cursorRow(), screen_.cursorColumn() - 1);
  }
  anchor_ = cellIndex(screen_.cursorRow(), screen_.cursorColumn());
  scrollsAt_ = screen_.scrollCount();
}

void LineEditor::showCursor(bool shown) {
  if (shown) screen_.setCursorShape(insert_ ? CursorShape::HalfBlock : CursorShape::Underline);
  screen_.showCursor(shown);
}

LineEditor::Reply LineEditor::type(Text characters) {
  std::erase(characters, kDroppedCharacter);
  return typeRun(std::move(characters));
}

LineEditor::Reply LineEditor::press(KeyCode key) {
  // Each key's handler and what the key leaves of insert mode.
  enum Mode : bool { kKept = false, kOff = true };
  struct Rule {
    KeyCode key;
    Mode mode;
    Reply (LineEditor::*handle)();
  };
  static constexpr Rule kRules[] = {
      {KeyCode::Enter, kOff, &LineEditor::finish},
      {KeyCode::Backspace, kKept, &LineEditor::backspace},
      {KeyCode::Delete, kKept, &LineEditor::deleteAtCursor},
      {KeyCode::Left, kOff, &LineEditor::left},
      {KeyCode::Right, kOff, &LineEditor::right},
      {KeyCode::Home, kOff, &LineEditor::home},
      {KeyCode::End, kOff, &LineEditor::end},
      {KeyCode::WordLeft, kOff, &LineEditor::wordLeft},
      {KeyCode::WordRight, kOff, &LineEditor::wordRight},
      {KeyCode::DeleteToEnd, kOff, &LineEditor::deleteToEnd},
      {KeyCode::Escape, kOff, &LineEditor::clear},
      {KeyCode::Insert, kKept, &LineEditor::switchInsert},
      {KeyCode::Tab, kKept, &LineEditor::tab},
      {KeyCode::Legend, kKept, &LineEditor::switchLegend},
      {KeyCode::InsertOff, kOff, &LineEditor::nothing},
      {KeyCode::FunctionKey, kKept, &LineEditor::nothing},
      {KeyCode::Bell, kKept, &LineEditor::bell},
  };
  const auto* rule =
      std::find_if(std::begin(kRules), std::end(kRules), [key](const Rule& r) { return r.key == key; });
  if (rule == std::end(kRules)) return Reply::Edited;  // characters come through type()
  if (rule->mode == kOff) insert_ = false;
  return (this->*rule->handle)();
}

// A run that would pass the limit is typed only as far as the limit, so a long
// paste keeps its first 255 characters rather than losing a run from its middle
// while a shorter run after it still fits.
LineEditor::Reply LineEditor::typeRun(Text run) {
  Reply reply = Reply::Edited;
  const std::size_t room = kLineLimit - (insert_ ? line_.size() : position_);
  if (run.size() > room) {
    run.resize(room);
    reply = Reply::Bell;
  }
  if (run.empty()) return reply;
  const std::size_t oldLength = line_.size();
  if (insert_) {
    line_.insert(position_, run);
  } else {
    line_.replace(position_, std::min(run.size(), line_.size() - position_), run);
  }
  const std::size_t from = position_;
  position_ += run.size();
  redrawFrom(from, oldLength);
  return reply;
}

// Moving forward writes the characters passed over, as typing them did, so
// that a line running past the bottom of the screen scrolls it rather than
// leave the cursor at the last cell.
void LineEditor::goTo(std::size_t target) {
  if (target > position_) writeCells(position_, target);
  position_ = target;
  placeCursor();
}

void LineEditor::erase(std::size_t from, std::size_t count) {
  const std::size_t oldLength = line_.size();
  line_.erase(from, count);
  redrawFrom(from, oldLength);
}

LineEditor::Reply LineEditor::finish() {
  cursorTo(position_);
  screen_.newLine();
  return Reply::Done;
}

// At position 0 Backspace deletes the character under the cursor.
LineEditor::Reply LineEditor::backspace() {
  if (position_ > 0) --position_;
  return deleteAtCursor();
}

LineEditor::Reply LineEditor::deleteAtCursor() {
  if (position_ < line_.size()) erase(position_, 1);
  return Reply::Edited;
}

LineEditor::Reply LineEditor::left() {
  if (position_ > 0) goTo(position_ - 1);
  return Reply::Edited;
}

// At the end of the line Right adds a blank, as the space bar would.
LineEditor::Reply LineEditor::right() {
  if (position_ == line_.size()) return typeRun(Text(1, ' '));
  goTo(position_ + 1);
  return Reply::Edited;
}

LineEditor::Reply LineEditor::home() {
  goTo(0);
  return Reply::Edited;
}

LineEditor::Reply LineEditor::end() {
  goTo(line_.size());
  return Reply::Edited;
}

// To the start of the word before the edit position.
LineEditor::Reply LineEditor::wordLeft() {
  std::size_t p = position_;
  while (p > 0 && !isWordCharacter(line_[p - 1])) --p;
  while (p > 0 && isWordCharacter(line_[p - 1])) --p;
  goTo(p);
  return Reply::Edited;
}

// To the start of the next word, or to the end when no word follows.
LineEditor::Reply LineEditor::wordRight() {
  std::size_t p = position_;
  while (p < line_.size() && isWordCharacter(line_[p])) ++p;
  while (p < line_.size() && !isWordCharacter(line_[p])) ++p;
  goTo(p);
  return Reply::Edited;
}

LineEditor::Reply LineEditor::deleteToEnd() {
  erase(position_, line_.size() - position_);
  return Reply::Edited;
}

LineEditor::Reply LineEditor::clear() {
  position_ = 0;
  erase(0, line_.size());
  return Reply::Edited;
}

LineEditor::Reply LineEditor::switchInsert() {
  insert_ = !insert_;
  return Reply::Edited;
}

// Blanks up to the next position that is a multiple of 8, typed as characters are.
LineEditor::Reply LineEditor::tab() { return typeRun(Text(8 - position_ % 8, ' ')); }

LineEditor::Reply LineEditor::switchLegend() {
  screen_.setLegendShown(!screen_.legendShown());
  return Reply::Edited;
}

LineEditor::Reply LineEditor::nothing() { return Reply::Edited; }

LineEditor::Reply LineEditor::bell() { return Reply::Bell; }

// Follows the line up when the screen scrolled under it.
std::int64_t LineEditor::anchorCell() {
  const std::uint64_t scrolled = screen_.scrollCount() - scrollsAt_;
  anchor_ -= static_cast<std::int64_t>(scrolled) * kColumns;
  scrollsAt_ = screen_.scrollCount();
  return anchor_;
}

std::uint8_t LineEditor::characterAt(std::size_t position) const {
  return position < line_.size() ? line_[position] : ' ';
}

// Puts the cursor on the cell of a position, kept on the screen.
void LineEditor::cursorTo(std::size_t position) {
  const std::int64_t cell = std::clamp<std::int64_t>(anchorCell() + static_cast<std::int64_t>(position), 0,
                                                     std::int64_t{kRows} * kColumns - 1);
  screen_.moveCursor(static_cast<int>(cell / kColumns) + 1, static_cast<int>(cell % kColumns) + 1);
}

// Writes the cells of the positions from `from` up to `to`, blanks past the
// end of the line.
void LineEditor::writeCells(std::size_t from, std::size_t to) {
  cursorTo(from);
  for (std::size_t p = from; p < to; ++p) screen_.putChar(characterAt(p));
}

// Puts the cursor on the cell of the edit position. When the last write
// filled column 80 and the edit position is the next cell, that cell is
// written at once (the character there, or a blank), so that the cursor
// stands on a real cell of the next row, scrolling if need be.
void LineEditor::placeCursor() {
  const std::int64_t cursor = cellIndex(screen_.cursorRow(), screen_.cursorColumn());
  if (screen_.cursorColumn() > kColumns && anchorCell() + static_cast<std::int64_t>(position_) == cursor) {
    screen_.putChar(characterAt(position_));
  }
  cursorTo(position_);
}

// Writes the line again from a position, blanks the cells it no longer
// covers, and puts the cursor back at the edit position.
void LineEditor::redrawFrom(std::size_t from, std::size_t oldLength) {
  const std::size_t end = std::max(line_.size(), oldLength);
  if (from < end) writeCells(from, end);
  placeCursor();
}

const std::array<bool, 256>& typableBytes() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> can{};
    KeyDecoder decoder;
    std::vector<Key> keys;
    auto probe = [&](const std::string& bytes) {
      keys.clear();
      decoder.reset();
      decoder.feed(bytes, 0, keys);
      decoder.expire(std::numeric_limits<std::int64_t>::max() / 2, keys);
      for (const Key& key : keys) {
        if (key.code == KeyCode::Character) can[key.character] = true;
      }
    };
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      probe(b < 128 ? std::string(1, static_cast<char>(b)) : toUtf8(TextView(&byte, 1)));
      if (b < 128) probe("\x1b[" + std::to_string(b) + ";5u");
    }
    can[LineEditor::kDroppedCharacter] = false;
    return can;
  }();
  return table;
}

std::optional<Text> typedLineFor(const Text& text) {
  if (text.size() <= LineEditor::kLineLimit && parseTypedText(text) == text) return text;
  const Text afterQuote = Text(1, '"') + text;
  if (afterQuote.size() <= LineEditor::kLineLimit && parseTypedText(afterQuote) == text) return afterQuote;
  return std::nullopt;
}

}  // namespace kart
