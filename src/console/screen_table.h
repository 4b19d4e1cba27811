// The form in which every screen is written. A screen's fixed texts are a
// table of places, colours and texts, printed in order; what a table cannot
// hold (the career's figures, texts revealed after a pause) is printed item
// by item: at the cursor, at a place, or in a colour with the colours in
// force coming back afterwards. An item is a text of the source in UTF-8, a
// text of the game, a number (with the blank after it), or kLineEnd.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/cp850.h"
#include "console/text_screen.h"

namespace kart {

// The end of a printed line: the cursor goes to the start of the next row.
struct LineEnd {};
inline constexpr LineEnd kLineEnd{};

// One fixed text of a screen, printed at its place and ended with kLineEnd;
// in a colour of its own, or in the colours in force when it has none.
struct ScreenLine {
  int row;
  int column;
  std::string_view text;  // UTF-8
  std::optional<Color> color = std::nullopt;
};

void printLines(TextScreen& screen, std::span<const ScreenLine> lines);

namespace screen_items {
// Each item on its own by the fit rule, as printText and printNumber do.
inline void put(TextScreen& screen, std::string_view utf8) { screen.printText(utf8, false); }
inline void put(TextScreen& screen, TextView text) { screen.printText(text, false); }
inline void put(TextScreen& screen, std::int16_t number) { screen.printNumber(number, false); }
inline void put(TextScreen& screen, std::int32_t number) { screen.printNumber(number, false); }
inline void put(TextScreen& screen, float number) { screen.printNumber(number, false); }
inline void put(TextScreen& screen, LineEnd) { screen.newLine(); }
}  // namespace screen_items

// Prints the items one after another from the cursor.
template <typename... Items>
void print(TextScreen& screen, const Items&... items) {
  (screen_items::put(screen, items), ...);
}

// Moves the cursor to a place, then prints the items from there.
template <typename... Items>
void printAt(TextScreen& screen, int row, int column, const Items&... items) {
  screen.moveCursor(row, column);
  print(screen, items...);
}

// Prints the items in a foreground colour, then puts back the colours that
// were in force.
template <typename... Items>
void printInColor(TextScreen& screen, Color color, const Items&... items) {
  const Color foreground = screen.foreground();
  screen.setColors(color, screen.background(), screen.blink());
  print(screen, items...);
  screen.setColors(foreground, screen.background(), screen.blink());
}

}  // namespace kart
