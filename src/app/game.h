// The game as a whole: the routes that join the subsystems' screens and the
// one loop that runs the screen graph from text mode to the end of the program.
#pragma once

#include "career/career_state.h"
#include "career/screen_flow.h"
#include "console/console.h"

namespace kart {

// The main menu, race entry and the team menu, as play reaches them.
const Routes& gameRoutes();

// Runs screens from the first until one ends the program; returns the exit
// status (a ProgramExit thrown by the console ends the loop with its status).
int runScreens(Game& game, NextScreen first);

// Starts a new run: text mode, then the opening. Returns the exit status.
int runGame(Console& console, CareerState& career);

}  // namespace kart
