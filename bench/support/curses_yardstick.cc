/*
 * Draws screens through curses into a file and measures how many bytes each refresh adds. The
 * constructor opens a curses screen on that file, registers the colour pairs and keeps the setup
 * bytes apart. Each show then fills stdscr, lets wrefresh emit the differences from the screen
 * before, and reads back what lies past written_, the end of the bytes already counted.
 */
#include "support/curses_yardstick.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <stdexcept>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/cp850.h"

namespace kart::bench {
namespace {

// PC colours hold blue in bit 0 and red in bit 2, ANSI the reverse, so PC 1 (blue) becomes 4.
constexpr std::array<short, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Runs from 1 to 128, as curses keeps pair 0 for the default colours: foreground 12 on background
// 1 gives 12 * 8 + 1 + 1 = 98.
short pairOf(int fg, int bg) { return static_cast<short>((fg & 15) * 8 + (bg & 7) + 1); }

}  // namespace

CursesYardstick::CursesYardstick(Drawing drawing, const char* log) : drawing_(drawing) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  out_ = log != nullptr ? std::fopen(log, "w+") : std::tmpfile();
  in_ = std::fopen("/dev/null", "r");
  if (out_ == nullptr || in_ == nullptr) throw std::runtime_error("curses yardstick: no temporary file");
  ::setenv("LINES", "25", 1);
  ::setenv("COLUMNS", "80", 1);
  char type[] = "xterm-256color";
  screen_ = newterm(type, out_, in_);
  if (screen_ == nullptr) throw std::runtime_error("curses yardstick: no terminfo entry for xterm-256color");
  set_term(screen_);
  nonl();
  start_color();
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      init_pair(pairOf(fg, bg), static_cast<short>(kAnsiOfPc[fg & 7] + (fg >= 8 ? 8 : 0)), kAnsiOfPc[bg]);
    }
  }
  curs_set(0);
  std::fflush(out_);
  setup_ = readFrom(0);
  written_ = setup_.size();
}

CursesYardstick::~CursesYardstick() {
  set_term(screen_);
  endwin();
  delscreen(screen_);
  std::fclose(out_);
  std::fclose(in_);
}

// Reads and writes share one stream, so C requires a seek between them; the last one puts curses'
// next output back at the end.
std::string CursesYardstick::readFrom(std::size_t offset) {
  std::string bytes;
  std::fseek(out_, static_cast<long>(offset), SEEK_SET);
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, out_)) > 0;) bytes.append(block, got);
  std::fseek(out_, 0, SEEK_END);
  return bytes;
}

std::size_t CursesYardstick::show(const TextScreen& screen) {
  set_term(screen_);
  if (drawing_ == Drawing::EraseThenDraw) werase(stdscr);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ScreenCell cell = screen.displayCell(row, column);
      const bool onBlack = (cell.background & 7) == 0 && !cell.blink;
      // werase already left these cells blank; a blinking blank is still drawn.
      if (drawing_ == Drawing::EraseThenDraw && cell.character == ' ' && onBlack) continue;
      const bool plain = onBlack && (cell.foreground & 15) == 7;
      const short pair = drawing_ == Drawing::EraseThenDraw && plain ? short{0} : pairOf(cell.foreground, cell.background);
      wchar_t text[2] = {static_cast<wchar_t>(cp850ToUnicode(cell.character)), 0};
      cchar_t drawn;
      setcchar(&drawn, text, cell.blink ? A_BLINK : A_NORMAL, pair, nullptr);
      mvwadd_wch(stdscr, row - 1, column - 1, &drawn);  // the last cell reports ERR but is kept
    }
  }
  if (screen.cursorShown()) {
    curs_set(1);
    leaveok(stdscr, FALSE);
    wmove(stdscr, screen.cursorRow() - 1, std::min(screen.cursorColumn(), kColumns) - 1);
  } else {
    curs_set(0);
    // With leaveok set, curses need not spend bytes on placing the hidden cursor.
    leaveok(stdscr, TRUE);
  }
  wrefresh(stdscr);
  std::fflush(out_);
  shown_ = readFrom(written_);
  written_ += shown_.size();
  return shown_.size();
}

}  // namespace kart::bench
