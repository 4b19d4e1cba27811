/*
 * Lets screen procedures run in tests without a real terminal. The scripted device answers each
 * wait from its queue and moves the shared virtual clock, so pauses take no real time. The runners
 * follow the next screen each procedure returns, and the row helpers turn a finished screen into
 * strings to compare.
 */
#include "support/harness.h"

#include <cstdio>

namespace kart {

void PrintTo(const Text& text, std::ostream* os) { *os << '"' << toUtf8(text) << '"'; }

}  // namespace kart

namespace kart::testing {

InputEvent ScriptedTerminal::waitInput(WaitKind, std::optional<std::int64_t> deadline, DeviceInput& input) {
  if (deadline) {
    ++timedWaits;
    shownAtPauses.push_back(last);
  }
  // A timed wait takes only a front item marked duringPause, so ordinary typed bytes stay queued,
  // in order, until a wait without deadline.
  if (!script_.empty() && (!deadline || script_.front().duringPause)) {
    Item item = std::move(script_.front());
    script_.pop_front();
    clock_.advanceBy(1'000'000);  // a keystroke takes a moment to arrive
    input.bytes += item.bytes;
    if (item.bare) ++input.barePresses;
    return InputEvent::Input;
  }
  if (deadline) {
    clock_.advanceTo(*deadline);
    return InputEvent::Timeout;
  }
  return InputEvent::EndOfInput;
}

std::optional<NextScreen> Harness::runOnce(ScreenProcedure procedure) {
  try {
    return procedure(game);
  } catch (const ProgramExit& exit) {
    exitStatus = exit.status;
    return std::nullopt;
  }
}

int Harness::runFrom(ScreenProcedure first) {
  const int status = runScreens(game, {first});
  exitStatus = status;
  return status;
}

bool Harness::runUntil(ScreenProcedure first, ScreenProcedure stop, int maxScreens) {
  NextScreen next{first};
  for (int i = 0; i < maxScreens && next.run != nullptr; ++i) {
    // With i > 0, a first screen equal to stop still runs once before it can match.
    if (i > 0 && next.run == stop) return true;
    auto result = runOnce(next.run);
    if (!result) return false;
    next = *result;
  }
  // Reached when maxScreens is used up or next.run is null.
  if (next.run == stop) return true;
  if (next.run == nullptr) exitStatus = 0;
  return false;
}

std::string rowText(const TextScreen& screen, int row) {
  std::string out;
  for (int col = 1; col <= kColumns; ++col) appendUtf8(out, cp850ToUnicode(screen.displayCell(row, col).character));
  return out;
}

std::string rowColors(const TextScreen& screen, int row) {
  std::string out;
  for (int col = 1; col <= kColumns; ++col) {
    out += "0123456789abcdef"[screen.displayCell(row, col).foreground & 15];
  }
  return out;
}

}  // namespace kart::testing
