// Whether a career read from a text is one that play can leave in the record
// when the main menu is shown, the only place where the career is written.
// Each rule asks the module that owns it what that rule can give: the line
// input for typed names, the team's shops for slot levels and names, the race
// for strategy levels, positions, result slots, points and champions; so a
// rule changed there is checked here as it now is.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/career_text.h"
#include "career/career_state.h"

namespace kart {

struct ReachFault {
  std::string key;   // the field of the career text found out of reach
  std::string what;  // why, in English
};

// The first value that no play gives, if any.
std::optional<ReachFault> findUnreachable(const CareerState& career, std::uint32_t randomState);

// The check knows only today's rules, while a career file outlives the release
// that wrote it. So the rules it reads belong to the format version: when one
// of them changes (a prize, a catalogue item, a band, a name), the version in
// career_text.h goes up by one, and a migration lifts a career of the
// version before into one that today's rules give (the prize of the last race
// repriced, an item that is no longer sold replaced...). The reader applies
// them in turn before the check. tests/app/career_format_test.cc holds the
// rules of each version and fails when they change under the same version.
using CareerMigration = void (*)(CareerState& career, std::uint32_t& randomState);
// kCareerMigrations[v - 1] lifts a career of format v to format v + 1;
// format 1 is the first.
inline constexpr std::array<CareerMigration, kCareerFormatVersion - 1> kCareerMigrations{};
static_assert(std::none_of(kCareerMigrations.begin(), kCareerMigrations.end(),
                           [](CareerMigration m) { return m == nullptr; }),
              "every format before this one needs its migration");

// Lifts a career read in the given format to the current one.
void migrateCareer(int format, CareerState& career, std::uint32_t& randomState);

}  // namespace kart
