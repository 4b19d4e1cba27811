/*
 * Runs screens in turn until one returns null or ProgramExit supplies the status.
 */
#include "career/screen_flow.h"

namespace kart {

int runScreens(Game& game, NextScreen first) {
  try {
    for (NextScreen screen = first; screen.run != nullptr;) screen = screen.run(game);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}

}  // namespace kart
