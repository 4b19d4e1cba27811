// The team menu, hub of team management, and the screens it leads to: the
// parts shop, the mechanics and pit-equipment shop, the refusal screen that
// both shops show when the money is gone, and the team status screen.
#pragma once

#include "career/screen_flow.h"

namespace kart {

// Entering the team menu names the car items not yet bought after their
// default suppliers, then shows the menu.
NextScreen runTeamMenu(Game& game);
// The menu itself, which an answer that selects nothing shows again without
// entering the team menu anew.
NextScreen runTeamMenuScreen(Game& game);

NextScreen runPartsShop(Game& game);
NextScreen runMechanicsShop(Game& game);
NextScreen runNoMoneyScreen(Game& game);
NextScreen runTeamStatus(Game& game);

}  // namespace kart
