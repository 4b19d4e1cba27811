// The routes that join the subsystems' hubs, and the loop that runs the
// screen graph until a screen or the console ends the program.
#include "app/game_loop.h"

#include "career/menus.h"
#include "race/race_entry.h"
#include "team/team_screens.h"

namespace kart {

const Routes& gameRoutes() {
  static constexpr Routes kRoutes{runMainMenu, runRaceEntry, runTeamMenu};
  return kRoutes;
}

int runScreens(Game& game, NextScreen first, const MainMenuHook& beforeMainMenu) {
  try {
    for (NextScreen screen = first; screen.run != nullptr;) {
      if (beforeMainMenu && screen.run == game.routes.mainMenu) beforeMainMenu(game);
      screen = screen.run(game);
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}

int runGame(Console& console, CareerState& career, const GameStart& start) {
  console.screen().enterTextMode();
  Game game{console, career, gameRoutes()};
  return runScreens(game, {start.atMainMenu ? game.routes.mainMenu : runOpening}, start.beforeMainMenu);
}

}  // namespace kart
