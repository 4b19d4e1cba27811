// Program entry: sets up the terminal, creates the career and runs the game.
#include "app/game.h"
#include "career/career_state.h"
#include "console/console.h"
#include "console/posix/posix_terminal.h"

int main() {
  kart::openStandardDescriptors();
  kart::PosixMonotonicClock clock;
  kart::PosixTimeOfDayClock timeOfDay;
  kart::PosixTerminal terminal;
  kart::Console console(terminal, clock, timeOfDay);
  kart::CareerState career;
  const int status = kart::runGame(console, career);
  return terminal.finish(console.screen(), status);
}
