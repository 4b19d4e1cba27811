// The reach check: the fields in a fixed order, each held against what the
// rules that set it can give, given the fields checked before it.
#include "app/career_reach.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "app/career_text.h"
#include "console/line_editor.h"
#include "race/race_entry.h"
#include "race/race_outcome.h"
#include "race/race_report.h"
#include "race/race_results.h"
#include "race/race_tables.h"
#include "race/season_end.h"
#include "team/shop.h"

namespace kart {
namespace {

// Ends the whole check at the first fault: the throw passes through the checkers up to
// findUnreachable. Since it never returns, the lines after a call to it may take the tested
// condition as met, as checkSlots does when it dereferences the item it searched for.
[[noreturn]] void wrong(std::string key, std::string what) { throw ReachFault{std::move(key), std::move(what)}; }

std::string show(float value) {
  char buffer[64];
  // Without a format, to_chars writes the shortest text that reads back as the same float, so 0.1f
  // shows as 0.1. That always fits in 64 characters, which is why ec is not looked at.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string quotedName(const Text& name) { return quotedForMessage(toUtf8(name)); }

constexpr double kLargestCount = 16777216;  // 2^24: adding 1 to a single stops there

void wholeBetween(std::string_view key, float v, double low, double high) {
  // NaN differs from its own floor and so fails the first test; an infinity equals its floor and
  // is caught by the bounds. The comparison is done in double, and the limits are narrowed to
  // float only for the message.
  if (std::floor(v) != v || v < low || v > high) {
    wrong(std::string(key), show(v) + " is not a whole number from " + show(static_cast<float>(low)) + " to " +
                                show(static_cast<float>(high)));
  }
}

// The match is exact, and an empty name passes only if the caller lists an empty Text.
void oneOf(std::string_view key, const Text& value, const std::vector<Text>& allowed) {
  if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
    wrong(std::string(key), quotedName(value) + " is not a name the game gives here");
  }
}

// Whether some typed line gives this name.
void checkTypedName(std::string_view key, const Text& name) {
  // Read as unsigned, so that codes from 128 up stay valid indexes into the table.
  for (const unsigned char byte : name) {
    if (!typableBytes()[byte]) {
      wrong(std::string(key), "the name holds " + codePointName(cp850ToUnicode(byte)) + ", which no key types");
    }
  }
  if (name.size() > LineEditor::kLineLimit) {
    wrong(std::string(key), "the name has " + std::to_string(name.size()) + " characters; a typed one has at most " +
                                std::to_string(LineEditor::kLineLimit));
  }
  // Comes last because its message covers only quotes, commas, blanks and full length; untypable
  // characters and excess length have been reported by now.
  if (!typedLineFor(name)) {
    wrong(std::string(key),
          "no typed line gives this name: with a quote inside, or 255 characters long, it cannot hold a "
          "comma, begin with a blank or a quote, or end with a blank");
  }
}

void checkSlots(const CareerState& c) {
  // kCarSlots and kCareerSlotKeys run in parallel: index i must mean the same slot in both, or a
  // fault is reported under another slot's key.
  for (std::size_t i = 0; i < kCarSlots.size(); ++i) {
    const PartSlot& slot = c.*kCarSlots[i];
    const std::string levelKey = std::string(kCareerSlotKeys[i]) + ".level";
    const std::string nameKey = std::string(kCareerSlotKeys[i]) + ".name";
    if (slot.level == 0) {
      // Unnamed, or named after its default supplier by the team menu.
      std::vector<Text> names = {Text{}};
      if (!defaultSupplierName(kCarSlots[i]).empty()) names.push_back(cp850(defaultSupplierName(kCarSlots[i])));
      oneOf(nameKey, slot.name, names);
      continue;
    }
    const std::vector<const CatalogueItem*> items = itemsForSlot(kCarSlots[i]);
    const auto item =
        std::find_if(items.begin(), items.end(), [&](const CatalogueItem* it) { return it->level == slot.level; });
    // Must precede the name test, which dereferences item.
    if (item == items.end()) wrong(levelKey, show(slot.level) + " is no level of the catalogue");
    if (slot.name != cp850((*item)->name)) {
      wrong(nameKey, quotedName(slot.name) + " is not the item of level " + show(slot.level) + ", " +
                         quotedForMessage((*item)->name));
    }
    if ((*item)->hidden && !hiddenItemsOpen(c)) wrong(levelKey, "a hidden item is sold only after a title");
  }
}

// The strategy levels of every car the shops can sell, or the 0 of a career
// that has not raced.
bool strategyLevelReachable(float level, bool hiddenOpen) {
  // Each list is built once, on first use, and kept. Both must be in ascending order for the
  // binary search below, which accepts exact float values only.
  static const std::vector<float> regular = strategyLevelsFor(carLevelSums(false));
  static const std::vector<float> all = strategyLevelsFor(carLevelSums(true));
  const std::vector<float>& levels = hiddenOpen ? all : regular;
  return level == 0 || std::binary_search(levels.begin(), levels.end(), level);
}

void checkRace(const CareerState& c) {
  // Just one name is allowed, worked out from the race number and from whether the season is still
  // the starting one; checkReach has already checked both numbers.
  oneOf("grandPrixName", c.race.grandPrixName,
        {grandPrixNameAtMainMenu(c.raceNumber, c.season != CareerState{}.season)});

  if (c.race.weather != 0) {
    const auto weather = std::find_if(weatherTexts.begin(), weatherTexts.end(),
                                      [&](const WeatherText& w) { return w.weather == c.race.weather; });
    if (weather == weatherTexts.end()) wrong("weather", std::to_string(c.race.weather) + " is no weather of the game");
    oneOf("weatherText", c.race.weatherText, {cp850(weather->text)});
  } else {
    oneOf("weatherText", c.race.weatherText, {Text{}});
  }

  oneOf("tyreTypeText", c.race.tyreTypeText, tyreTypeTextsAfter(c.race.tyreChoice));

  // Tested before the positions, because the band they are held against is looked up by this
  // level.
  if (!strategyLevelReachable(c.race.strategyLevel, hiddenItemsOpen(c))) {
    wrong("strategyLevel", show(c.race.strategyLevel) + " is no level that a car and a tyre choice give");
  }
  // Both positions come from the band of the strategy level, or no race has
  // been run yet.
  if (c.race.gridPosition != 0 || c.race.finishPosition != 0) {
    // One position set is enough to get here, so a grid position of 3 with a finish of 0 passes
    // only if the band's finish draw can give 0.
    const OutcomeBand& band = outcomeBandFor(c.race.strategyLevel);
    if (!drawCanGive(band.grid, c.race.gridPosition)) {
      wrong("gridPosition", std::to_string(c.race.gridPosition) + " is not a grid position of strategy level " +
                                show(c.race.strategyLevel));
    }
    if (!drawCanGive(band.finish, c.race.finishPosition)) {
      wrong("finishPosition", std::to_string(c.race.finishPosition) +
                                  " is not a finishing position of strategy level " + show(c.race.strategyLevel));
    }
  }
  // A nonzero finish has passed the band's draw by now, so prizeForPlace is asked only about
  // places a race can give.
  const float prize = c.race.finishPosition == 0 ? 0.0f : prizeForPlace(c.race.finishPosition);
  if (c.race.prize != prize) wrong("prize", show(c.race.prize) + " is not the prize of the last race, " + show(prize));

  // Places count from 1 and the array from 0: resultSlots.1 in a message is element 0.
  for (int place = 1; place <= static_cast<int>(c.race.resultSlots.size()); ++place) {
    oneOf("resultSlots." + std::to_string(place), c.race.resultSlots[static_cast<std::size_t>(place - 1)],
          namesForPlace(place, c.managerName));
  }
}

// The season's points: what the races run so far can have given.
void checkPoints(const CareerState& c) {
  // Only this season's races count. Before the first one, every bound below is 0 times something,
  // so all points must be 0. If a race could change a rival's points by 0 to 10, three races would
  // allow 0 to 30.
  const double races = static_cast<double>(c.raceNumber);
  wholeBetween("playerPoints", c.playerPoints, 0, static_cast<double>(kMostPointsOfARace) * races);
  const auto& changes = rivalPointsChangesOfARace(c.managerName);
  for (std::size_t i = 0; i < kCareerRivalKeys.size(); ++i) {
    wholeBetween("rivalPoints." + std::string(kCareerRivalKeys[i]), c.rivalPoints[i],
                 static_cast<double>(changes[i].first) * races, static_cast<double>(changes[i].second) * races);
  }
}

// The order matters: season and raceNumber are proved whole and in range first, since racesRun,
// the slots, the race and the points all build on them. A fault in an early field therefore hides
// those in later ones.
void checkReach(const CareerState& c, std::uint32_t randomState) {
  checkTypedName("managerName", c.managerName);
  checkTypedName("teamName", c.teamName);
  constexpr auto kRacesInASeason = static_cast<double>(grandPrixNames.size());
  const auto firstSeason = static_cast<double>(CareerState{}.season);
  wholeBetween("season", c.season, firstSeason, kLargestCount);
  const double seasonsPlayed = static_cast<double>(c.season) - firstSeason;
  // The upper end is included: a career may stand after the season's last race with the season not
  // yet advanced.
  wholeBetween("raceNumber", c.raceNumber, 0, kRacesInASeason);
  // Full seasons plus the current one: two seasons played and raceNumber 3 give twice the season's
  // races plus 3, the most poles or wins possible.
  const double racesRun = kRacesInASeason * seasonsPlayed + static_cast<double>(c.raceNumber);
  wholeBetween("polePositions", c.polePositions, 0, racesRun);
  wholeBetween("wins", c.wins, 0, racesRun);
  wholeBetween("seasonsWon", c.seasonsWon, 0, seasonsPlayed);
  checkSlots(c);
  checkRace(c);
  checkPoints(c);
  oneOf("championName", c.championName, championNames(c.managerName));
  if (randomState > RandomSource::kLargestState) wrong("randomState", "beyond the 24 bits of the random source");
}

}  // namespace

// Entry from - 1 lifts format from to the next, each step working on the result of the one before.
// Format 1 with a current version of 3 runs entries 0 and 1; the current format runs none. The
// format must be at least 1, as 0 would index before the table.
void migrateCareer(int format, CareerState& career, std::uint32_t& randomState) {
  for (int from = format; from < kCareerFormatVersion; ++from) {
    kCareerMigrations[static_cast<std::size_t>(from - 1)](career, randomState);
  }
}

// Turns the thrown fault into a return value; nullopt means every check passed. Other exceptions,
// such as a failed allocation, go on to the caller.
std::optional<ReachFault> findUnreachable(const CareerState& career, std::uint32_t randomState) {
  try {
    checkReach(career, randomState);
  } catch (ReachFault& fault) {
    return std::move(fault);
  }
  return std::nullopt;
}

}  // namespace kart
