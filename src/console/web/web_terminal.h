// The platform in a browser page: the clocks from the page's performance
// clock and local time, and a TerminalDevice that writes the renderer's bytes
// into the page's terminal widget and waits for key bytes without running:
// the wait suspends the program (Asyncify) until the page hands it bytes or a
// browser timer for the deadline fires. The page side is web/page.js.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/platform.h"
#include "console/renderer.h"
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
  WebTerminal();

  void present(const TextScreen& screen) override;
  void bell() override;
  // Bytes typed or pasted in the page, or the deadline: a page never ends
  // its input, and the break is Ctrl+C's own byte. Keys come as they are
  // typed, whatever the kind of wait.
  InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, std::string& bytes) override;
  // The end of the program: the screen as it was left stays, the widget's
  // modes go back, and the page hears the exit status, which is returned.
  int finish(const TextScreen& screen, int status) override;

 private:
  // The last screen stays, without the legend, with the cursor shown.
  void restore();
  void write(const std::string& bytes);

  Renderer renderer_;
  TextScreen lastScreen_;
  bool haveScreen_ = false;
  bool bellPending_ = false;
  bool restored_ = false;
};

}  // namespace kart
