// The console services that every screen uses: the text screen, line input
// with its conversions (the editing keys are the LineEditor's), timed pauses
// and key waits sharing one queue of keystrokes, the break, the random source
// and the time of day. Everything that leaves the process goes through the
// TerminalDevice and the clocks.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/key_decoder.h"
#include "console/keys.h"
#include "console/platform.h"
#include "console/random_source.h"
#include "console/text_screen.h"

namespace kart {

// Thrown to end the program from anywhere (quit, break, end of input); the
// entry point restores the terminal and exits with the status.
struct ProgramExit {
  int status = 0;
};

inline constexpr int kExitEndOfInput = 1;

class Console {
 public:
  // The queue holds this many keystrokes; more are refused with the bell.
  static constexpr std::size_t kQueueCapacity = 4096;
  // Characters already waiting are typed together, this many at most.
  static constexpr std::size_t kRunLimit = 16;

  Console(TerminalDevice& terminal, MonotonicClock& clock, TimeOfDayClock& timeOfDay);

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }
  RandomSource& random() { return random_; }

  // Line input: writes the prompt (UTF-8, shown in code page 850), edits a
  // line, converts it; a line that does not convert shows "Redo from start"
  // and is asked again.
  float readNumber(std::string_view prompt);
  Text readText(std::string_view prompt);
  // One edited line as typed, before any conversion.
  Text readLine(std::string_view prompt);

  // Waits n seconds in timer ticks, or until a key arrives (which stays queued).
  void pauseSeconds(std::int32_t seconds);
  void waitForKey();

  float timeOfDaySeconds();
  void reseedFromClock();

  // A note (UTF-8) for row 25 of the next screen drawn (the next clear
  // starts it), written over that row when the screen first waits; the cursor
  // and colours stay. A screen that goes by without a wait (its answer was
  // typed ahead) takes the note with it, and the next clear takes it away.
  void noteOnNextScreen(std::string note) {
    lastRowNote_ = std::move(note);
    clearsBeforeNote_ = screen_.clearCount();
  }

  std::size_t queuedKeys() const { return queue_.size(); }
  // The pause length in timer ticks: 18 n + n / 5 rounded (3 and 4 up).
  static std::int64_t pauseTicks(std::int32_t seconds);

 private:
  Key takeKey();
  Text takeRun(const Key& first);
  void redoFromStart(std::string_view message);
  void putChars(std::string_view utf8);
  // Presents the screen and waits once; returns how many keys were pressed.
  std::size_t waitOnce(WaitKind kind, std::optional<std::int64_t> deadline);
  void queueKey(const Key& key);
  void waitUntil(std::int64_t deadline);  // discards what arrives meanwhile
  [[noreturn]] void breakProgram();
  std::int64_t tickDeadline(std::int64_t ticks);

  TerminalDevice& terminal_;
  MonotonicClock& clock_;
  TimeOfDayClock& timeOfDay_;
  TextScreen screen_;
  RandomSource random_;
  KeyDecoder decoder_;
  std::deque<Key> queue_;
  std::int64_t epoch_;
  std::string lastRowNote_;
  std::uint64_t clearsBeforeNote_ = 0;
};

}  // namespace kart
