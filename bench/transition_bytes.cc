// Bytes per screen transition: plays a scripted game headless (title, name
// entry, a main menu answer that matches nothing, then a whole season of
// races and the start of the next) and costs every frame three ways: what the
// game's renderer writes, the minimal writer's reference, and what a small
// curses program writes to show the same screens one after the other. The
// curses side is the yardstick: any program built on curses gets that much.
//
// Usage: transition_bytes [--curses-log FILE]
// Prints one JSON object: a line per transition, and the menu redraw (the
// frame after the unmatched answer) picked out, since it carries a budget.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "career/career_state.h"
#include "career/menus.h"
#include "console/console.h"
#include "console/cp850.h"
#include "console/renderer.h"
#include "support/answering_terminal.h"
#include "support/harness.h"
#include "support/minimum_output.h"

namespace kart::bench {
namespace {

constexpr std::array<short, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// A curses program that shows each screen by writing every cell into stdscr
// and refreshing: curses finds the differences itself. It writes to a
// temporary file as if it were an xterm with 16 colours (xterm-256color's
// terminfo spells colours 0-15 as SGR 30-37, 90-97 and 40-47, as the game's
// renderer does without a 256-colour TERM), in the raw output mode the game
// uses (nonl: LF may move the cursor down).
class CursesYardstick {
 public:
  // The curses output goes to a temporary file, or to `log` to be looked at.
  explicit CursesYardstick(const char* log) {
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
    written_ = setup_ = fileSize();
  }
  ~CursesYardstick() {
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
  }

  // What newterm wrote before the first screen (mode settings, no cells).
  std::size_t setupBytes() const { return setup_; }

  // The bytes curses writes to go from the screen before to this one.
  std::size_t show(const TextScreen& screen) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const ScreenCell cell = screen.displayCell(row, column);
        wchar_t text[2] = {static_cast<wchar_t>(cp850ToUnicode(cell.character)), 0};
        cchar_t drawn;
        setcchar(&drawn, text, cell.blink ? A_BLINK : A_NORMAL, static_cast<short>(pairOf(cell.foreground, cell.background)), nullptr);
        mvwadd_wch(stdscr, row - 1, column - 1, &drawn);  // the last cell reports ERR but is kept
      }
    }
    if (screen.cursorShown()) {
      curs_set(1);
      leaveok(stdscr, FALSE);
      wmove(stdscr, screen.cursorRow() - 1, std::min(screen.cursorColumn(), kColumns) - 1);
    } else {
      curs_set(0);
      leaveok(stdscr, TRUE);
    }
    wrefresh(stdscr);
    std::fflush(out_);
    const std::size_t now = fileSize();
    const std::size_t bytes = now - written_;
    written_ = now;
    return bytes;
  }

 private:
  static int pairOf(int fg, int bg) { return (fg & 15) * 8 + (bg & 7) + 1; }
  std::size_t fileSize() const {
    struct stat info {};
    ::fstat(fileno(out_), &info);
    return static_cast<std::size_t>(info.st_size);
  }

  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::size_t written_ = 0;
  std::size_t setup_ = 0;
};

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

struct Transition {
  std::size_t index;
  int season;
  int race;
  std::string cause;
  std::string title;
  std::size_t rendered;
  std::size_t curses;
  TransitionCost minimum;
};

int run(const char* cursesLog) {
  testing::VirtualClock clock;
  testing::FixedTimeOfDay timeOfDay;
  AnsweringTerminal terminal(clock);
  Console console(terminal, clock, timeOfDay);
  CareerState career;
  Renderer renderer(ColorMode::Standard16, CursorStyle::Decscusr);
  MinimalWriter minimal;
  CursesYardstick curses(cursesLog);

  const float firstSeason = career.season;
  // "9" matches nothing in the main menu, which then draws itself again.
  terminal.typeLines({"1", "Ana", "Azul", "9"});
  terminal.defaultLine = [&] { return career.season > firstSeason ? std::string("3") : std::string("1"); };

  std::vector<Transition> transitions;
  terminal.onPresent = [&](const TextScreen& screen) {
    Transition t;
    t.index = transitions.size();
    t.season = static_cast<int>(career.season - firstSeason) + 1;
    t.race = static_cast<int>(career.raceNumber);
    t.cause = terminal.lastEvent();
    t.title = screenTitle(screen);
    t.rendered = renderer.render(screen).size();
    t.curses = curses.show(screen);
    t.minimum = minimal.transition(screen);
    transitions.push_back(std::move(t));
  };
  const int status = runGame(console, career);

  std::cout << "{\"exit_status\": " << status << ", \"curses_setup\": " << curses.setupBytes()
            << ", \"transitions\": [\n";
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const Transition& t = transitions[i];
    std::cout << "  {\"index\": " << t.index << ", \"season\": " << t.season << ", \"race\": " << t.race
              << ", \"cause\": " << jsonString(t.cause) << ", \"title\": " << jsonString(t.title)
              << ", \"rendered\": " << t.rendered << ", \"curses\": " << t.curses
              << ", \"minimum\": " << t.minimum.total() << ", \"changed_cells\": " << t.minimum.changedCells
              << ", \"runs\": " << t.minimum.runs << "}" << (i + 1 < transitions.size() ? "," : "") << "\n";
  }
  std::cout << "]}\n";
  return status == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kart::bench

int main(int argc, char** argv) {
  const std::string option = argc > 1 ? argv[1] : "";
  if (argc > 3 || (argc > 1 && (option != "--curses-log" || argc != 3))) {
    std::cerr << "usage: transition_bytes [--curses-log FILE]\n";
    return 2;
  }
  try {
    return kart::bench::run(argc == 3 ? argv[2] : nullptr);
  } catch (const std::exception& e) {
    std::cerr << "transition_bytes: " << e.what() << "\n";
    return 2;
  }
}
