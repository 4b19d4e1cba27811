// The line that one line input edits: its characters (code page 850 bytes),
// the edit position, insert mode, and its anchor, the screen cell of its first
// character. Position p of the line stands p cells after the anchor, running
// on from column 80 to column 1 of the next row; the anchor follows the text up
// when the screen scrolls. Each key of the editing table has one small handler
// that edits the line and redraws the cells it changed. The console takes the
// keys from its queue, rings the bells the editor asks for and ends the
// program on the break.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/cp850.h"
#include "console/keys.h"
#include "console/text_screen.h"

namespace kart {

class LineEditor {
 public:
  static constexpr std::size_t kLineLimit = 255;
  // A character key that types nothing: ² never reaches a line.
  static constexpr std::uint8_t kDroppedCharacter = 253;

  // What the console does after a key: go on, ring the bell, or return the line.
  enum class Reply : std::uint8_t { Edited, Bell, Done };

  // Starts an empty line at the cursor, in overwrite mode. After a prompt that
  // filled column 80 the line starts on the next row, blanking its first cell.
  explicit LineEditor(TextScreen& screen);

  // Shows the cursor at the edit position in the shape of the mode, or hides it.
  void showCursor(bool shown);
  // Types characters that arrived together, inserted or overwriting as the
  // mode says. A run that would pass the limit is typed up to it and rings.
  Reply type(Text characters);
  // Acts on any other key of the editing table but the break, which the
  // console handles.
  Reply press(KeyCode key);

  const Text& line() const { return line_; }

 private:
  Reply typeRun(Text run);
  void goTo(std::size_t target);
  void erase(std::size_t from, std::size_t count);

  // The key handlers.
  Reply finish();
  Reply backspace();
  Reply deleteAtCursor();
  Reply left();
  Reply right();
  Reply home();
  Reply end();
  Reply wordLeft();
  Reply wordRight();
  Reply deleteToEnd();
  Reply clear();
  Reply switchInsert();
  Reply tab();
  Reply switchLegend();
  Reply nothing();
  Reply bell();

  // Drawing at the anchor.
  std::int64_t anchorCell();
  std::uint8_t characterAt(std::size_t position) const;
  void cursorTo(std::size_t position);
  void writeCells(std::size_t from, std::size_t to);
  void placeCursor();
  void redrawFrom(std::size_t from, std::size_t oldLength);

  TextScreen& screen_;
  Text line_;
  std::size_t position_ = 0;
  bool insert_ = false;
  std::int64_t anchor_ = 0;      // cell index of the first character
  std::uint64_t scrollsAt_ = 0;  // the screen's scroll count when anchor_ was set
};

// What line input can return as a text. The bytes some key types into a
// line: what the key decoder makes of each byte, of each Ctrl form (CSI u)
// and of each character, less the dropped one.
const std::array<bool, 256>& typableBytes();
// A line of at most kLineLimit characters that the typed-text rule turns into this
// text, if there is one: the text as it is, or after an opening quote.
std::optional<Text> typedLineFor(const Text& text);

}  // namespace kart
