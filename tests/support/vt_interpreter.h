// A tiny VT terminal for tests: it plays the bytes the renderer writes and
// keeps the resulting cells, colours and cursor, so that tests can check what
// a real terminal would show. It models xterm's behaviour where terminals
// commonly agree: autowrap with the pending-wrap state after the last column
// (so a careless write to the bottom-right cell scrolls), LF without CR (raw
// mode), erases (ED, EL, ECH) in the colours in force. Anything it does not
// know is recorded, so that a test can insist the renderer sends only what it
// knows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kart::testing {

struct VtColor {
  enum class Kind { Default, Ansi, Palette, Rgb };
  Kind kind = Kind::Default;
  int value = 0;  // ANSI 0-15, palette 0-255, or 0xRRGGBB
  bool operator==(const VtColor&) const = default;

  static VtColor ansi(int n) { return {Kind::Ansi, n}; }
  static VtColor palette(int n) { return {Kind::Palette, n}; }
  static VtColor rgb(int r, int g, int b) { return {Kind::Rgb, (r << 16) | (g << 8) | b}; }
};

struct VtCell {
  char32_t character = U' ';
  VtColor foreground;
  VtColor background;
  bool blink = false;
  bool operator==(const VtCell&) const = default;
};

class VtInterpreter {
 public:
  VtInterpreter(int rows, int columns);

  void feed(std::string_view bytes);

  const VtCell& cell(int row, int column) const;
  std::string rowText(int row) const;  // UTF-8, trailing blanks removed
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }  // DECSCUSR or Linux CSI ? n c value; -1 unset
  bool autowrap() const { return autowrap_; }
  bool bracketedPaste() const { return bracketedPaste_; }
  int scrolls() const { return scrolls_; }
  int bells() const { return bells_; }
  // Sequences and control bytes it did not understand, as written.
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  void print(char32_t c);
  void lineFeed();
  void csi(std::string_view params, char final);
  void sgr(std::string_view params);
  VtCell& at(int row, int column);
  VtCell erased() const;  // what an erase leaves in a cell

  int rows_;
  int columns_;
  std::vector<VtCell> cells_;
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
  bool autowrap_ = true;
  bool cursorVisible_ = true;
  bool bracketedPaste_ = false;
  int cursorShape_ = -1;
  VtColor foreground_;
  VtColor background_;
  bool blink_ = false;
  int scrolls_ = 0;
  int bells_ = 0;
  std::vector<std::string> unknown_;
  // Parser state across feeds.
  std::string sequence_;
  char32_t lastPrinted_ = U' ';
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
};

}  // namespace kart::testing
