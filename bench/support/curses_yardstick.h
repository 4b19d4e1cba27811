// A small curses program that shows screens one after the other and counts
// the bytes curses writes for each: the yardstick the renderer's output is
// held against.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "console/text_screen.h"

struct screen;  // ncurses' SCREEN

namespace kart::bench {

// How the program draws each screen: every cell into stdscr with its colour
// pair, or as most curses programs do, erase() and then only the cells that
// are not a blank on black, light grey on black in the default pair. Either
// way curses finds the differences itself at the refresh.
enum class Drawing { EveryCell, EraseThenDraw };

// It writes to a temporary file as if it were an xterm with 16 colours
// (xterm-256color's terminfo spells colours 0-15 as SGR 30-37, 90-97 and
// 40-47, as the game's renderer does without a 256-colour TERM), in the raw
// output mode the game uses (nonl: LF may move the cursor down). Several can
// run in one process, each on a curses screen of its own.
class CursesYardstick {
 public:
  // The curses output goes to a temporary file, or to `log` to be looked at.
  CursesYardstick(Drawing drawing, const char* log);
  ~CursesYardstick();
  CursesYardstick(const CursesYardstick&) = delete;
  CursesYardstick& operator=(const CursesYardstick&) = delete;

  // What newterm wrote before the first screen (mode settings, no cells).
  const std::string& setup() const { return setup_; }
  // The bytes curses writes to go from the screen before to this one.
  std::size_t show(const TextScreen& screen);
  // What the last show wrote.
  const std::string& shown() const { return shown_; }

 private:
  std::string readFrom(std::size_t offset);

  Drawing drawing_;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  struct screen* screen_ = nullptr;
  std::size_t written_ = 0;
  std::string setup_;
  std::string shown_;
};

}  // namespace kart::bench
