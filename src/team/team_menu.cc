// Placeholder until team management lands: back to the main menu.
#include "team/team_menu.h"

#include "career/menus.h"

namespace kart {

NextScreen runTeamMenu(Game&) { return {runMainMenu}; }

}  // namespace kart
