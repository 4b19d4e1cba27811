// The team's screens: the team menu, hub of team management (team_menu.cc),
// the parts shop (parts_shop.cc), the mechanics and pit-equipment shop
// (mechanics_shop.cc), the refusal screen that both shops show when the money
// is gone (shop.cc), and the team status screen (team_status.cc).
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
