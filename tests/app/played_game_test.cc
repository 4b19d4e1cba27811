// A whole game as a player types it, from the opening through the team menu
// and one race to the end, at a fixed time of day: the screens at the race's
// waits are kept as golden screens. The browser page's test (web/test/)
// plays the same answers with the page's clock fixed at the same time and
// compares the page with these files, so both platforms show the same race.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_loop.h"
#include "support/golden.h"
#include "support/harness.h"

namespace kart {
namespace {

using testing::FixedTimeOfDay;
using testing::ScriptedTerminal;
using testing::VirtualClock;

// Keeps the screen shown at every wait for a key without a time limit.
class RecordingTerminal : public ScriptedTerminal {
 public:
  using ScriptedTerminal::ScriptedTerminal;
  InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadline, DeviceInput& input) override {
    if (!deadline) atKeyWaits.push_back(last);
    return ScriptedTerminal::waitInput(kind, deadline, input);
  }
  std::vector<TextScreen> atKeyWaits;
};

// Each answer arrives at one wait; the golden name, where one is kept, is of
// the screen that waits for that answer.
struct Answer {
  const char* keys;
  const char* golden;
};
constexpr Answer kAnswers[] = {
    {"2\r", "menus_title"}, {"\r", "menus_help"}, {"1\r", nullptr},
    {"Conceição\r", nullptr}, {"Equipe Azul\r", nullptr},
    {"2\r", "menus_main"}, {"1\r", "team_menu"}, {"100\r", "team_parts_shop"}, {"2\r", nullptr},
    {"8\r", "team_mechanics"}, {"4\r", nullptr},
    {"1\r", nullptr}, {"1\r", nullptr}, {"2\r", nullptr}, {"1\r", nullptr},
    {"\r", "played_race_ready"}, {"\r", "played_race_report"}, {"\r", "played_race_places"},
    {"\r", "played_race_standings"}, {"3\r", "played_main_after_race"},
};

TEST(PlayedGame, FromTheOpeningThroughARaceToTheEnd) {
  VirtualClock clock;
  FixedTimeOfDay timeOfDay;  // 12:00:00.50
  RecordingTerminal terminal(clock);
  Console console(terminal, clock, timeOfDay);
  CareerState career;
  for (const Answer& answer : kAnswers) terminal.type(answer.keys);

  EXPECT_EQ(runGame(console, career), 0);
  EXPECT_TRUE(terminal.scriptDone());
  ASSERT_EQ(terminal.atKeyWaits.size(), std::size(kAnswers));
  for (std::size_t i = 0; i < std::size(kAnswers); ++i) {
    if (kAnswers[i].golden != nullptr) {
      EXPECT_SCREEN(terminal.atKeyWaits[i], kAnswers[i].golden) << "answer " << i;
    }
  }
}

}  // namespace
}  // namespace kart
