// The top of the screen flow: the opening, the title menu and its help screen,
// name entry and the main menu, the hub to which races and team screens return.
#pragma once

#include "career/screen_flow.h"

namespace kart {

NextScreen runOpening(Game& game);
NextScreen runTitleMenu(Game& game);
NextScreen runHelpScreen(Game& game);
NextScreen runNameEntry(Game& game);
NextScreen runMainMenu(Game& game);

}  // namespace kart
