// Placeholder until the race weekend lands: back to the main menu.
#include "race/race_entry.h"

#include "career/menus.h"

namespace kart {

NextScreen runRaceEntry(Game&) { return {runMainMenu}; }

}  // namespace kart
