// Line input, pauses and the key queue. Only line input takes keystrokes out
// of the queue; a pause ends on the first keystroke that arrives during it and
// leaves that keystroke queued for the next line input.
#include "console/console.h"

#include <algorithm>
#include <vector>

#include "console/line_editor.h"
#include "console/typed_answer.h"

namespace kart {
namespace {

// One timer tick is 65536 / 1193182 of a second.
constexpr double kTickNanos = 65536.0 * 1e9 / 1193182.0;

// A pause of this many seconds (2^17) or more has no time limit, like one of
// 0 or fewer: it waits for a key.
constexpr std::int32_t kUntimedPauseSeconds = 131072;

}  // namespace

Console::Console(TerminalDevice& terminal, MonotonicClock& clock, TimeOfDayClock& timeOfDay)
    : terminal_(terminal), clock_(clock), timeOfDay_(timeOfDay), epoch_(clock.nowNanos()) {}

float Console::timeOfDaySeconds() { return kart::timeOfDaySeconds(timeOfDay_.now()); }

void Console::reseedFromClock() { random_.reseed(static_cast<double>(timeOfDaySeconds())); }

void Console::queueKey(const Key& key) {
  if (queue_.size() >= kQueueCapacity) {
    terminal_.bell();
    return;
  }
  queue_.push_back(key);
}

std::size_t Console::waitOnce(WaitKind kind, std::optional<std::int64_t> deadline) {
  if (!lastRowNote_.empty()) {
    if (screen_.clearCount() - clearsBeforeNote_ <= 1) {
      // Cut to 79 columns, as the note at the end of a run is.
      Text note = cp850(lastRowNote_);
      note.resize(std::min<std::size_t>(note.size(), kColumns - 1));
      screen_.putTextAt(kRows, 1, note);
    }
    lastRowNote_.clear();
  }
  terminal_.present(screen_);
  std::optional<std::int64_t> wake = deadline;
  if (auto escape = decoder_.deadline()) wake = wake ? std::min(*wake, *escape) : *escape;
  DeviceInput input;
  const InputEvent event = terminal_.waitInput(kind, wake, input);
  std::vector<Key> keys;
  switch (event) {
    case InputEvent::Input:
      decoder_.feed(input.bytes, clock_.nowNanos(), keys);
      keys.insert(keys.end(), input.keys.begin(), input.keys.end());
      break;
    case InputEvent::Timeout:
      if (auto escape = decoder_.deadline(); escape && clock_.nowNanos() >= *escape) {
        decoder_.expire(clock_.nowNanos(), keys);
      }
      break;
    case InputEvent::EndOfInput: throw ProgramExit{kExitEndOfInput};
  }
  for (const Key& key : keys) queueKey(key);
  // Every key counts as a press, also one that a full queue refused, and so
  // does a press that typed nothing.
  return keys.size() + static_cast<std::size_t>(input.barePresses);
}

Key Console::takeKey() {
  while (queue_.empty()) waitOnce(WaitKind::LineInput, std::nullopt);
  Key key = queue_.front();
  queue_.pop_front();
  return key;
}

std::int64_t Console::pauseTicks(std::int32_t seconds) {
  const std::int64_t n = seconds;
  return 18 * n + (n + 2) / 5;
}

std::int64_t Console::tickDeadline(std::int64_t ticks) {
  // Ticks fall on a fixed grid; the pause ends when the T-th tick after its
  // start has passed, so it lasts between T - 1 and T tick periods.
  const double elapsed = static_cast<double>(clock_.nowNanos() - epoch_);
  const double current = static_cast<double>(static_cast<std::int64_t>(elapsed / kTickNanos));
  return epoch_ + static_cast<std::int64_t>((current + static_cast<double>(ticks)) * kTickNanos + 0.5);
}

void Console::pauseSeconds(std::int32_t seconds) {
  if (seconds <= 0 || seconds >= kUntimedPauseSeconds) {
    waitForKey();
    return;
  }
  const std::int64_t deadline = tickDeadline(pauseTicks(seconds));
  while (clock_.nowNanos() < deadline) {
    if (waitOnce(WaitKind::Pause, deadline) > 0) return;
  }
}

void Console::waitForKey() {
  while (waitOnce(WaitKind::KeyWait, std::nullopt) == 0) {
  }
}

void Console::waitUntil(std::int64_t deadline) {
  while (clock_.nowNanos() < deadline) waitOnce(WaitKind::Pause, deadline);
}

void Console::breakProgram() {
  queue_.clear();
  putChars("*Break*");
  screen_.newLineAllRows();
  putChars("Hit any key to return to system");
  try {
    // Keys still arriving from before the break are not the answer.
    waitUntil(clock_.nowNanos() + 200'000'000);
    queue_.clear();
    decoder_.reset();
    waitForKey();
  } catch (const ProgramExit&) {
    // The terminal went away while waiting: the break still ends normally.
  }
  queue_.clear();
  screen_.newLineAllRows();
  throw ProgramExit{0};
}

float Console::readNumber(std::string_view prompt) {
  for (;;) {
    const TypedNumber result = parseTypedNumber(readLine(prompt));
    if (result.outcome == TypedNumber::Outcome::Accepted) return result.value;
    redoFromStart(typedNumberMessage(result.outcome));
  }
}

Text Console::readText(std::string_view prompt) {
  for (;;) {
    if (auto text = parseTypedText(readLine(prompt))) return *text;
    redoFromStart({});
  }
}

// A rejected line: its message if it has one, then "Redo from start", each on
// a row of its own, and the prompt again on the row below.
void Console::redoFromStart(std::string_view message) {
  if (!message.empty()) {
    screen_.newLine();
    putChars(message);
  }
  screen_.newLine();
  putChars("Redo from start");
  screen_.newLine();
}

// Writes a text of the source (UTF-8) character by character, without the
// fit rule of printText.
void Console::putChars(std::string_view utf8) {
  for (unsigned char c : cp850(utf8)) screen_.putChar(c);
}

Text Console::readLine(std::string_view prompt) {
  putChars(prompt);
  LineEditor editor(screen_);
  for (;;) {
    editor.showCursor(true);
    const Key key = takeKey();
    editor.showCursor(false);
    if (key.code == KeyCode::Break) breakProgram();
    const LineEditor::Reply reply =
        key.code == KeyCode::Character ? editor.type(takeRun(key)) : editor.press(key.code);
    if (reply == LineEditor::Reply::Bell) terminal_.bell();
    if (reply == LineEditor::Reply::Done) return editor.line();
  }
}

// A typed character and the characters already waiting behind it, which are
// typed together: up to 16 in all.
Text Console::takeRun(const Key& first) {
  Text run(1, first.character);
  while (run.size() < kRunLimit && !queue_.empty() && queue_.front().code == KeyCode::Character) {
    run += queue_.front().character;
    queue_.pop_front();
  }
  return run;
}

}  // namespace kart
