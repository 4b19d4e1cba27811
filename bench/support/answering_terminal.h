// A headless terminal that plays the game by itself on the harness's virtual
// clock: at a line input it types the next scripted line (or a default answer)
// one key per wait, as a person does, so that every echo is a frame of its
// own (an escape sequence arrives whole, as terminals send it); at a key wait
// it presses Enter; a pause runs to its deadline at once.
// Hooks see every frame and every wait, for the measuring programs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "career/career_state.h"
#include "console/console.h"
#include "console/platform.h"
#include "console/renderer.h"
#include "console/text_screen.h"
#include "support/harness.h"

namespace kart::bench {

class AnsweringTerminal : public TerminalDevice {
 public:
  explicit AnsweringTerminal(testing::VirtualClock& clock) : clock_(clock) {}

  // Lines typed at the next line inputs, in order, each finished with Enter.
  void typeLines(std::vector<std::string> lines);
  // The answer once the script is used up; "1" unless set.
  std::function<std::string()> defaultLine;
  // Called with every frame, before the wait that follows it.
  std::function<void(const TextScreen&)> onPresent;
  // Asked at every wait without deadline; true ends the input there.
  std::function<bool()> stopHere;

  void present(const TextScreen& screen) override;
  void bell() override { ++bells; }
  InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, DeviceInput& input) override;
  int finish(const TextScreen&, int status) override { return status; }

  // What ended the last wait, for labels: "start", "key '1'", "Enter after
  // \"9\"", "Enter (key wait)", "pause end".
  const std::string& lastEvent() const { return lastEvent_; }
  // The deepest stack address seen in any wait, for stack depth.
  std::uintptr_t deepestStack() const { return deepest_; }

  std::uint64_t presents = 0;
  std::uint64_t waits = 0;
  int bells = 0;

 private:
  testing::VirtualClock& clock_;
  std::deque<std::string> script_;
  std::deque<std::string> typing_;  // the keys left of the line being typed
  std::string line_;         // that line, for labels
  bool cursorShown_ = false;
  bool escapeSent_ = false;  // a lone Esc went out; the decoder's timeout settles it
  std::string lastEvent_ = "start";
  std::uintptr_t deepest_ = UINTPTR_MAX;
};

// A game played headless by an AnsweringTerminal on a virtual clock, with the
// renderer of a 16-colour xterm, for the programs that measure a career.
struct HeadlessGame {
  testing::VirtualClock clock;
  testing::FixedTimeOfDay timeOfDay;
  AnsweringTerminal terminal{clock};
  Console console{terminal, clock, timeOfDay};
  CareerState career;
  Renderer renderer{ColorMode::Standard16, CursorStyle::Decscusr, EraseFill::CurrentBackground};
};

// A typed line cut into the byte groups a terminal sends for one key each:
// an escape sequence, a UTF-8 character, or a single byte.
std::vector<std::string> splitKeys(const std::string& line);

// The text of a screen's first non-blank row, trimmed, in UTF-8.
std::string screenTitle(const TextScreen& screen, std::size_t maxCharacters = 40);

// Figures of this process from /proc/self/status, in KiB (0 when missing).
struct ProcessMemory {
  std::uint64_t peakResidentKiB = 0;  // VmHWM
  std::uint64_t residentKiB = 0;      // VmRSS
  std::uint64_t stackKiB = 0;         // VmStk
};
ProcessMemory readProcessMemory();

}  // namespace kart::bench
