// Screens form a graph: each screen procedure runs once, from its first step,
// and returns the screen that comes next. One loop runs them, so the stack
// stays flat however long a career lasts.
#pragma once

#include "career/career_state.h"
#include "console/console.h"

namespace kart {

struct Game {
  Console& console;
  CareerState& career;
};

struct NextScreen {
  NextScreen (*run)(Game&) = nullptr;  // null ends the program
  bool operator==(const NextScreen&) const = default;
};

using ScreenProcedure = NextScreen (*)(Game&);

inline constexpr NextScreen kEndOfProgram{nullptr};

// Runs screens from the first until one ends the program; returns the exit
// status (a ProgramExit thrown by the console ends the loop with its status).
int runScreens(Game& game, NextScreen first);

// The menu rule: the answer selects the first offered number it equals
// exactly; there is no rounding and no range test.
inline bool selects(float answer, int option) { return answer == static_cast<float>(option); }

}  // namespace kart
