// Screens form a graph: each screen procedure runs once, from its first step,
// and returns the screen that comes next. One loop (in the program's entry
// layer) runs them, so the stack stays flat however long a career lasts.
//
// A screen names a screen of its own subsystem directly. The hubs that join
// the subsystems (the main menu, race entry, the team menu) are named through
// the game's Routes, which the entry layer wires, so that no subsystem
// includes a screen of another.
#pragma once

#include "career/career_state.h"
#include "console/console.h"

namespace kart {

struct Game;

struct NextScreen {
  NextScreen (*run)(Game&) = nullptr;  // null ends the program
  bool operator==(const NextScreen&) const = default;
};

using ScreenProcedure = NextScreen (*)(Game&);

inline constexpr NextScreen kEndOfProgram{nullptr};

// The screens where the subsystems meet.
struct Routes {
  ScreenProcedure mainMenu;
  ScreenProcedure raceEntry;
  ScreenProcedure teamMenu;
};

// The game's wiring that every screen is given: the console, the career and
// the routes. The loop that runs the screens is app/game_loop.h.
struct Game {
  Console& console;
  CareerState& career;
  const Routes& routes;
};

// The menu rule: the answer selects the first offered number it equals
// exactly; there is no rounding and no range test.
inline bool selects(float answer, int option) { return answer == static_cast<float>(option); }

}  // namespace kart
