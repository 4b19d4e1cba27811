// What the game needs from outside the process, behind narrow interfaces: a
// monotonic clock, the local time of day and a terminal device. Each
// platform's versions live in its folder beside this file (posix/, web/,
// windows/); tests use fakes with a virtual clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/random_source.h"

namespace kart {

class TextScreen;

// Nanoseconds on a clock that never jumps.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual std::int64_t nowNanos() = 0;
};

class TimeOfDayClock {
 public:
  virtual ~TimeOfDayClock() = default;
  virtual TimeOfDay now() = 0;
};

// Which of the game's three waits a waitInput serves. Keys from a keyboard
// arrive when they are pressed, whatever the wait; keys read ahead of time
// (from a file or a pipe) are handed out as the wait asks for them.
enum class WaitKind : std::uint8_t {
  LineInput,  // line input needs its next keys
  KeyWait,    // a wait for a key press ("Pressione ENTER !")
  Pause,      // a timed pause, which a key press may end early
};

// What one wait brought. A terminal hands bytes, which the console decodes;
// a device whose events are keys already (a console's key events) hands keys;
// a press that types nothing (Shift, Ctrl or Alt alone, a tap on the page's
// screen) counts as a press that ends a pause or a key wait and leaves nothing
// in the queue.
struct DeviceInput {
  std::string bytes;
  std::vector<Key> keys;
  int barePresses = 0;
};

enum class InputEvent {
  Input,       // input arrived (appended to the DeviceInput)
  Timeout,     // the deadline passed first
  EndOfInput,  // end of file, a hung-up terminal, or output that failed
};

class TerminalDevice {
 public:
  virtual ~TerminalDevice() = default;
  // Makes the terminal show the screen: cells, cursor position, visibility and
  // shape. Called before every wait, so everything printed is visible.
  virtual void present(const TextScreen& screen) = 0;
  // Sounds the bell (with the next present or at once).
  virtual void bell() = 0;
  // Blocks until input arrives (appended to input), the monotonic
  // deadline passes, or an event happens. No deadline waits without limit.
  // A line input or key wait may have a deadline too: the moment that
  // settles an unfinished key sequence (a lone Esc).
  virtual InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, DeviceInput& input) = 0;
  // The end of the program, which its entry point calls with the screen as
  // the program left it: the screen stays on display, the terminal goes back
  // as it was before the program started, with the cursor shown below the
  // last output. Returns the exit status: the given one, or the platform's
  // own when the terminal failed.
  virtual int finish(const TextScreen& screen, int status) = 0;
};

}  // namespace kart
