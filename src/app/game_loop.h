// The game as a whole: the routes that join the subsystems' screens and the
// one loop that runs the screen graph from text mode to the end of the program.
#pragma once

#include <functional>

#include "career/career_state.h"
#include "career/screen_flow.h"
#include "console/console.h"

namespace kart {

// The main menu, race entry and the team menu, as play reaches them.
const Routes& gameRoutes();

// Called each time the main menu is about to be shown.
using MainMenuHook = std::function<void(Game&)>;

// Runs screens from the first until one ends the program; returns the exit
// status (a ProgramExit thrown by the console ends the loop with its status).
int runScreens(Game& game, NextScreen first, const MainMenuHook& beforeMainMenu = {});

struct GameStart {
  bool atMainMenu = false;  // a continued career: no opening, no names
  MainMenuHook beforeMainMenu;
};

// Starts a run: text mode, then the opening (or the main menu). Returns the
// exit status.
int runGame(Console& console, CareerState& career, const GameStart& start = {});

}  // namespace kart
