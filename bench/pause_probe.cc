// Timed pauses on the real terminal, for the pseudo-terminal driver: shows a
// frame naming each pause, pauses that many seconds through the console (the
// game's own path: Console::pauseSeconds on a PosixTerminal), and after the
// last one shows a closing frame and waits for a key. The driver times the
// frames from the other side of the pseudo-terminal.
//
// Usage: pause_probe [seconds...]   (1 2 3 unless given)
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/posix/posix_terminal.h"

int main(int argc, char** argv) {
  std::vector<int> pauses;
  for (int i = 1; i < argc; ++i) pauses.push_back(std::atoi(argv[i]));
  if (pauses.empty()) pauses = {1, 2, 3};

  kart::PosixMonotonicClock clock;
  kart::PosixTimeOfDayClock timeOfDay;
  kart::PosixTerminal terminal;
  kart::Console console(terminal, clock, timeOfDay);
  try {
    console.screen().enterTextMode();
    for (int seconds : pauses) {
      console.screen().clearScreen();
      console.screen().printText("pausa de " + std::to_string(seconds) + " s", true);
      console.pauseSeconds(seconds);
    }
    console.screen().clearScreen();
    console.screen().printText("fim", true);
    console.waitForKey();
  } catch (const kart::ProgramExit&) {
  }
  terminal.restore();
  return 0;
}
