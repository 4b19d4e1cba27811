// The team menu, hub of team management, and the screens it leads to.
#pragma once

#include "career/screen_flow.h"

namespace kart {

NextScreen runTeamMenu(Game& game);

}  // namespace kart
