// The real platform in a Windows console: the clocks, and a TerminalDevice
// that draws the screen with the classic console API (WriteConsoleOutputW,
// which the old console, Windows Terminal and Wine all carry out, where
// escape sequences are not), reads the console's key events as keys, waits
// on the console's input handle, and gives the console back as it found it
// (modes, colours, cursor, the active screen buffer) on every way out.
// Output that is not a console is written as on Linux, with the renderer's
// bytes; input that is not a console is read by the rule of PipedKeys.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/piped_keys.h"
#include "console/platform.h"
#include "console/renderer.h"
#include "console/text_screen.h"
#include "console/windows/console_key_events.h"

namespace kart {

class WindowsMonotonicClock : public MonotonicClock {
 public:
  std::int64_t nowNanos() override;
};

class WindowsTimeOfDayClock : public TimeOfDayClock {
 public:
  TimeOfDay now() override;
};

class WindowsTerminal : public TerminalDevice {
 public:
  static constexpr int kExitOutputFailed = 1;

  // Standard input and output. Only one may exist at a time: the console's
  // control handler is the whole process's.
  WindowsTerminal();
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  void present(const TextScreen& screen) override;
  void bell() override;
  // deadlineNanos is on WindowsMonotonicClock. Ctrl+C and Ctrl+Break are the
  // break, whether they come as key events or as control events.
  InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, DeviceInput& input) override;
  // Shows the screen as the program left it, without the function-key
  // legend, with the cursor on the line below the last output, and gives the
  // console back. Returns the status, or 1 when the output failed.
  int finish(const TextScreen& screen, int status) override;
  // The same with the last screen presented; safe to call more than once
  // and from the control handler's thread.
  void restore();

  // What closing the console, a logoff or a shutdown does before the
  // console is given back and the process ends (a save under way finishes
  // there); returns the exit status.
  void onClosing(std::function<int()> closing) { closing_ = std::move(closing); }

 private:
  static BOOL WINAPI controlHandler(DWORD event);
  // Asks the window's size; whether it changed.
  bool readWindowSize();
  bool windowTooSmall() const;
  void clearWindow();
  void drawCells(const TextScreen& screen, bool all);
  void drawNotice();
  void placeCursor(const TextScreen& screen);
  void writeBytes(std::string_view bytes);
  bool takeBreaks(DeviceInput& input);
  // Reads the console's waiting events into input; whether any gave input.
  bool readConsoleEvents(DeviceInput& input);
  InputEvent waitPiped(WaitKind kind, std::optional<std::int64_t> deadlineNanos, DeviceInput& input);

  HANDLE input_;
  HANDLE output_;
  HANDLE wake_;        // set by the control handler
  HANDLE mainThread_;  // whose blocking read of a pipe a break cancels
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
  DWORD savedInputMode_ = 0;
  DWORD savedOutputMode_ = 0;
  CONSOLE_SCREEN_BUFFER_INFO savedInfo_{};
  CONSOLE_CURSOR_INFO savedCursor_{};
  COORD origin_{};  // where row 1, column 1 is in the screen buffer
  int windowRows_ = 0;
  int windowColumns_ = 0;
  CRITICAL_SECTION drawing_;  // the control handler's thread restores too
  ConsoleKeyReader keys_;
  PipedKeys piped_;
  bool endOfInput_ = false;
  Renderer renderer_;  // output that is not a console
  TextScreen shown_;   // what the console shows, cell by cell
  bool shownKnown_ = false;
  bool noticeShown_ = false;
  bool bellPending_ = false;
  DWORD writeError_ = 0;  // of a failed write
  bool restored_ = false;
  TextScreen lastScreen_;
  bool haveScreen_ = false;
  std::function<int()> closing_;
};

}  // namespace kart
