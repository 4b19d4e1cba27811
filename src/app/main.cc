// Program entry: sets up the terminal, creates the career and runs the game.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/game.h"
#include "career/career_state.h"
#include "console/console.h"
#include "console/posix/posix_terminal.h"

namespace {

// The status of a start refused before the terminal is touched.
constexpr int kExitRefused = 2;

// TERM=dumb names a terminal that cannot place the cursor, on which no screen
// of the game can be drawn: one line says so, and the terminal is left alone.
bool refusedDumbTerminal() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::string_view(term) != "dumb" || ::isatty(STDOUT_FILENO) != 1) return false;
  std::fputs("kartovenza: this terminal (TERM=dumb) cannot place the cursor; "
             "run the game in one that can, such as xterm\n",
             stderr);
  return true;
}

}  // namespace

int main() {
  if (refusedDumbTerminal()) return kExitRefused;
  kart::PosixMonotonicClock clock;
  kart::PosixTimeOfDayClock timeOfDay;
  kart::PosixTerminal terminal;
  kart::Console console(terminal, clock, timeOfDay);
  kart::CareerState career;
  const int status = kart::runGame(console, career);
  // The last screen stays, with the cursor shown where the last output left it.
  console.screen().setLegendShown(false);
  console.screen().showCursor(true);
  terminal.present(console.screen());
  terminal.restore();
  return status;
}
