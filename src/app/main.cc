// Program entry: sets up the terminal, creates the career and runs the game.
#include "app/game.h"
#include "career/career_state.h"
#include "console/console.h"
#include "console/posix/posix_terminal.h"

int main() {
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
