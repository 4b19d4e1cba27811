// Careers that outlive the release that wrote them. Under careers/format-N/
// stand careers written by a release of format N (a fresh one, one in
// mid-season, a champion's with the hidden catalogue bought), made by playing
// and never to be written again: they are the files players hold. Every one
// of them must read and play on in this release.
//
// Beside them, reach-rules.txt records the answers of every rule and table
// that the reach check reads, as they were in that format. When they change
// while kCareerFormatVersion does not, careers of that version would be
// refused, so the test named for the format fails.
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/career_reach.h"
#include "app/career_text.h"
#include "app/game_loop.h"
#include "career/menus.h"
#include "console/line_editor.h"
#include "race/race_entry.h"
#include "race/race_outcome.h"
#include "race/race_report.h"
#include "race/race_results.h"
#include "race/race_support.h"
#include "race/race_tables.h"
#include "race/season_end.h"
#include "support/harness.h"
#include "support/scratch_folder.h"
#include "team/shop.h"

namespace kart {
namespace {

namespace fs = std::filesystem;

const fs::path kCareers = KART_CAREERS_DIR;

std::string show(float value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// FNV-1a, in hex: for lists too long to read in a line.
std::string hashOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  char buffer[17];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, hash, 16);
  return std::string(buffer, end);
}

std::string shown(const std::vector<Text>& names) {
  std::string out;
  for (const Text& name : names) out += " \"" + toUtf8(name) + "\"";
  return out;
}

// What each rule the reach check asks gives, over all it can be asked (or,
// for names, the manager names that change the answers), one line each.
std::string reachRules() {
  std::string out;
  auto line = [&out](const std::string& what, const std::string& value) { out += what + " =" + value + "\n"; };

  std::string typable;
  for (int byte = 0; byte < 256; ++byte) typable += typableBytes()[static_cast<std::size_t>(byte)] ? '1' : '0';
  line("typableBytes", " " + typable);
  line("lineLimit", " " + std::to_string(LineEditor::kLineLimit));
  for (const char* name : {"Ana", " Ana", "Ana ", "\"Ana\"", "a,b", "a\"b", "a\"b,c"}) {
    const std::optional<Text> typed = typedLineFor(cp850(name));
    line(std::string("typedLineFor \"") + name + "\"", typed ? " \"" + toUtf8(*typed) + "\"" : " none");
  }

  for (std::size_t i = 0; i < kCarSlots.size(); ++i) {
    const std::string slot(kCareerSlotKeys[i]);
    line("defaultSupplierName " + slot, " \"" + std::string(defaultSupplierName(kCarSlots[i])) + "\"");
    for (const CatalogueItem* item : itemsForSlot(kCarSlots[i])) {
      line("item " + slot + " " + show(item->level), " \"" + std::string(item->name) + "\"" + (item->hidden ? " hidden" : ""));
    }
  }
  // Hundreds of levels: their count and a hash, and the band each is in.
  std::vector<float> levels = {0};
  for (const bool hidden : {false, true}) {
    const std::vector<float> some = strategyLevelsFor(carLevelSums(hidden));
    std::string all;
    for (const float level : some) all += show(level) + " ";
    line(std::string("strategyLevels") + (hidden ? " hidden" : ""),
         " " + std::to_string(some.size()) + " levels from " + show(some.front()) + " to " + show(some.back()) +
             ", hash " + hashOf(all));
    levels.insert(levels.end(), some.begin(), some.end());
  }
  constexpr int kPositions = 30;
  std::string bandOfEachLevel;
  for (const float level : levels) bandOfEachLevel += std::to_string(&outcomeBandFor(level) - outcomeBands.data());
  line("band of each level", " hash " + hashOf(bandOfEachLevel));
  for (const OutcomeBand& band : outcomeBands) {
    std::string grid;
    std::string finish;
    for (std::int16_t position = 0; position <= kPositions; ++position) {
      grid += drawCanGive(band.grid, position) ? '1' : '0';
      finish += drawCanGive(band.finish, position) ? '1' : '0';
    }
    line("band from " + show(band.lowerBound), " grid " + grid + " finish " + finish);
  }

  line("firstSeason", " " + show(CareerState{}.season));
  line("racesInASeason", " " + std::to_string(grandPrixNames.size()));
  for (int race = 0; race <= static_cast<int>(grandPrixNames.size()); ++race) {
    for (const bool seasonEnded : {false, true}) {
      line("grandPrixNameAtMainMenu " + std::to_string(race) + (seasonEnded ? " later" : ""),
           shown({grandPrixNameAtMainMenu(static_cast<float>(race), seasonEnded)}));
    }
  }
  for (const WeatherText& weather : weatherTexts) {
    line("weather " + std::to_string(weather.weather), " \"" + std::string(weather.text) + "\"");
  }
  for (const float choice : {-1.0f, 0.0f, 1.0f, 1.5f, 2.0f, 3.0f}) {
    line("tyreTypeTextsAfter " + show(choice), shown(tyreTypeTextsAfter(choice)));
  }

  for (std::int16_t place = 1; place <= kPositions; ++place) {
    line("prizeForPlace " + std::to_string(place), " " + show(prizeForPlace(place)));
  }
  line("mostPointsOfARace", " " + show(kMostPointsOfARace));

  // The manager's name counts where it is a rival's or a champion's.
  std::vector<Text> managers = {""_cp, "Ana"_cp};
  for (int place = 1; place <= 6; ++place) {
    for (const Text& name : namesForPlace(place, "Ana"_cp)) {
      if (std::find(managers.begin(), managers.end(), name) == managers.end()) managers.push_back(name);
    }
  }
  for (const Text& name : championNames("Ana"_cp)) {
    if (std::find(managers.begin(), managers.end(), name) == managers.end()) managers.push_back(name);
  }
  for (const Text& manager : managers) {
    const std::string who = " for \"" + toUtf8(manager) + "\"";
    for (int place = 1; place <= 6; ++place) {
      line("namesForPlace " + std::to_string(place) + who, shown(namesForPlace(place, manager)));
    }
    std::string changes;
    const auto& ranges = rivalPointsChangesOfARace(manager);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      changes += " " + std::string(kCareerRivalKeys[i]) + " " + show(ranges[i].first) + " " + show(ranges[i].second);
    }
    line("rivalPointsChanges" + who, changes);
    line("championNames" + who, shown(championNames(manager)));
  }
  line("largestRandomState", " " + std::to_string(RandomSource::kLargestState));
  return out;
}

// Fails when a rule or table of the reach check changed under the same
// format version; the first line that differs says which.
TEST(CareerFormat, TheRulesOfTheReachCheckAreThoseOfTheFormatVersion) {
  const fs::path recorded = kCareers / ("format-" + std::to_string(kCareerFormatVersion)) / "reach-rules.txt";
  const std::string now = reachRules();
  if (!fs::exists(recorded) && std::getenv("KART_RECORD_REACH_RULES") != nullptr) {
    std::ofstream(recorded, std::ios::binary) << now;  // once, for a new version
  }
  ASSERT_TRUE(fs::exists(recorded)) << "no rules recorded for format " << kCareerFormatVersion << " (" << recorded
                                    << "): run this test once with KART_RECORD_REACH_RULES=1";
  const std::string then = testing::fileText(recorded);
  if (now == then) return;
  std::size_t start = 0;
  while (start < now.size() && start < then.size() && now[start] == then[start]) ++start;
  start = then.rfind('\n', start == 0 ? 0 : start - 1);
  start = start == std::string::npos ? 0 : start + 1;
  auto lineAt = [start](const std::string& text) { return text.substr(start, text.find('\n', start) - start); };
  FAIL() << "a rule the reach check reads changed while kCareerFormatVersion stayed " << kCareerFormatVersion
         << ", so careers saved by the last release would be refused:\n  was: " << lineAt(then)
         << "\n  now: " << lineAt(now)
         << "\nbump kCareerFormatVersion and add a migration or a rule set for the old version (career_reach.h), "
            "then record the new rules with KART_RECORD_REACH_RULES=1.";
}

// Every saved career of every format reads, and plays on from its main menu:
// a race, the parts shop and back, each main menu's save reading back.
TEST(CareerFormat, CareersOfEveryFormatReadAndPlayOn) {
  int careers = 0;
  for (const auto& folder : fs::directory_iterator(kCareers)) {
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      if (entry.path().filename() == "reach-rules.txt") continue;
      SCOPED_TRACE(entry.path().string());
      ++careers;
      const CareerReadResult read = readCareerText(testing::fileText(entry.path().string()));
      ASSERT_TRUE(read.ok()) << read.message();
      testing::Harness h;
      h.career = read.career;
      h.console.random().setState(read.randomState);
      h.console.screen().enterTextMode();
      h.terminal.type("1\r");
      testing::answerRace(h.terminal);
      h.terminal.type("2\r");
      h.terminal.type("1\r");
      h.terminal.type("100\r");
      h.terminal.type("4\r");
      h.terminal.type("3\r");
      int mainMenus = 0;
      const int status = runScreens(h.game, {runMainMenu}, [&](Game& game) {
        ++mainMenus;
        const CareerReadResult again = readCareerText(writeCareerText(game.career, game.console.random().state()));
        EXPECT_TRUE(again.ok()) << again.message();
      });
      EXPECT_EQ(status, 0);
      EXPECT_GE(mainMenus, 3);
      const bool seasonEnds = read.career.raceNumber == static_cast<float>(grandPrixNames.size());
      if (!seasonEnds) {
        EXPECT_EQ(h.career.raceNumber, read.career.raceNumber + 1);
      }
    }
  }
  EXPECT_GE(careers, 3);
}

}  // namespace
}  // namespace kart
