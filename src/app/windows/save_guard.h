// Saves of the career file and the console's closing: Windows ends the
// process soon after its close handler returns, so the handler waits for a
// save under way to finish and lets no other start.
#pragma once

namespace kart {

// Waits until no save is under way; no save starts after it.
void stopSaves();

}  // namespace kart
