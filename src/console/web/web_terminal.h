// The platform in a browser page: the clocks from the page's performance
// clock and local time, and a TerminalDevice that hands the page the rows of
// the screen that changed, as text and colours, and the cursor, which the
// page draws as a grid of text (web/grid.mjs). Its waits do not run: a wait
// suspends the program (Asyncify) until the page hands it key bytes or a
// browser timer for the deadline fires, and the page hears which kind of
// wait it is, so that a tap on the screen can end a pause or a key wait as
// a press that types nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/platform.h"
#include "console/text_screen.h"

namespace kart {

// Nanoseconds on the page's performance clock, the clock the waits use.
class WebMonotonicClock : public MonotonicClock {
 public:
  std::int64_t nowNanos() override;
};

// The browser's local time of day, with hundredths.
class WebTimeOfDayClock : public TimeOfDayClock {
 public:
  TimeOfDay now() override;
};

class WebTerminal : public TerminalDevice {
 public:
  void present(const TextScreen& screen) override;
  void bell() override;
  // Bytes typed or pasted in the page, presses that type nothing, or the
  // deadline: a page never ends its input, and the break is Ctrl+C's own
  // byte. Keys come as they are typed, whatever the kind of wait.
  InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, DeviceInput& input) override;
  // The end of the program: the last screen stays, without the legend and
  // with the cursor shown, and the page hears the exit status, which is
  // returned.
  int finish(const TextScreen& screen, int status) override;

 private:
  using Row = std::array<ScreenCell, kColumns>;

  // The rows shown on the page; a row is sent only when it changed.
  std::array<Row, kRows> shown_{};
  bool known_ = false;
  bool bellPending_ = false;
  bool finished_ = false;
};

}  // namespace kart
