// Whether a career read from a text is one that play can leave in the record
// when the main menu is shown, the only place where the career is written.
// Each rule asks the module that owns it what that rule can give: the line
// input for typed names, the team's shops for slot levels and names, the race
// for strategy levels, positions, result slots, points and champions; so a
// rule changed there is checked here as it now is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "career/career_state.h"

namespace kart {

struct ReachFault {
  std::string key;   // the field of the career text found out of reach
  std::string what;  // why, in English
};

// The first value that no play gives, if any.
std::optional<ReachFault> findUnreachable(const CareerState& career, std::uint32_t randomState);

}  // namespace kart
