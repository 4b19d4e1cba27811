// The build's own version that --version shows beside the game's: the
// package's, or what git describes of the checkout when it was built; empty
// where there is neither. The build writes its definition.
#pragma once

namespace kart {
extern const char kBuildVersion[];
}  // namespace kart
