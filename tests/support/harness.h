// A headless console for tests: a virtual clock that jumps to the next
// deadline, a fixed time of day, and a terminal that delivers scripted bytes.
// Whole games run through it in milliseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "career/career_state.h"
#include "app/game_loop.h"
#include "career/screen_flow.h"
#include "console/console.h"
#include "console/platform.h"
#include "console/text_screen.h"

namespace kart {

// Test messages show a text of the game as the UTF-8 that it displays as.
void PrintTo(const Text& text, std::ostream* os);

}  // namespace kart

namespace kart::testing {

class VirtualClock : public MonotonicClock {
 public:
  std::int64_t nowNanos() override { return now_; }
  void advanceTo(std::int64_t t) {
    if (t > now_) now_ = t;
  }
  void advanceBy(std::int64_t d) { now_ += d; }

 private:
  std::int64_t now_ = 1'000'000'000;
};

class FixedTimeOfDay : public TimeOfDayClock {
 public:
  TimeOfDay now() override {
    ++reads;
    return value;
  }
  TimeOfDay value{12, 0, 0, 50};  // 43200.5 seconds
  int reads = 0;
};

// Delivers scripted input. Bytes queued with type() arrive at the next wait
// that has no deadline (line input, key waits); a timed wait (a pause) lets
// the clock jump to its deadline, unless the next bytes were queued with
// duringPause(), which arrive there instead. When the script runs out at a
// wait without deadline, the input ends. The kind of wait is not looked at:
// the script itself says which wait its bytes are for.
class ScriptedTerminal : public TerminalDevice {
 public:
  explicit ScriptedTerminal(VirtualClock& clock) : clock_(clock) {}

  void type(std::string bytes) { script_.push_back({std::move(bytes), false}); }
  void duringPause(std::string bytes) { script_.push_back({std::move(bytes), true}); }
  // A press that types nothing (Shift alone, a tap on the page's screen),
  // at the next wait of either kind.
  void barePress() { script_.push_back({{}, true, true}); }
  bool scriptDone() const { return script_.empty(); }

  void present(const TextScreen& screen) override {
    ++presents;
    last = screen;
  }
  void bell() override { ++bells; }
  InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadline, DeviceInput& input) override;
  int finish(const TextScreen& screen, int status) override {
    ++finishes;
    last = screen;
    return status;
  }

  int presents = 0;
  int bells = 0;
  int finishes = 0;
  int timedWaits = 0;
  TextScreen last;
  std::vector<TextScreen> shownAtPauses;  // the screen at the start of each timed wait

 private:
  struct Item {
    std::string bytes;
    bool duringPause;
    bool bare = false;
  };
  VirtualClock& clock_;
  std::deque<Item> script_;
};

// Everything a game needs, wired together.
struct Harness {
  VirtualClock clock;
  FixedTimeOfDay timeOfDay;
  ScriptedTerminal terminal{clock};
  Console console{terminal, clock, timeOfDay};
  CareerState career;
  Game game{console, career, gameRoutes()};

  TextScreen& screen() { return console.screen(); }
  // Runs one screen procedure; returns what comes next, or nullopt when the
  // program ended inside it (exitStatus then holds the status).
  std::optional<NextScreen> runOnce(ScreenProcedure procedure);
  // Runs screens from one until the program ends; returns the exit status.
  int runFrom(ScreenProcedure first);
  // Runs screens from one until the next screen is `stop` (not run) or the
  // program ends. Returns true when it stopped at `stop`.
  bool runUntil(ScreenProcedure first, ScreenProcedure stop, int maxScreens = 10000);

  std::optional<int> exitStatus;
};

// A line of code page 850 bytes as written, as line input delivers it.
inline Text typed(std::string_view bytes) { return Text(bytes.begin(), bytes.end()); }

// The text of one screen row (1 to 25) in UTF-8, trailing blanks kept.
std::string rowText(const TextScreen& screen, int row);
// The same without its trailing blanks.
inline std::string trimmedRow(const TextScreen& screen, int row) {
  std::string text = rowText(screen, row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}
// The foreground colours of one row as hex digits, one per cell.
std::string rowColors(const TextScreen& screen, int row);

}  // namespace kart::testing
