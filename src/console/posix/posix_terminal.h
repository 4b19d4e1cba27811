// The real platform on a POSIX terminal, without curses: the clocks, and a
// TerminalDevice that puts the terminal in raw mode, draws the screen through
// the Renderer, waits for keys in poll(), and puts everything back on every
// way out (normal exit, fatal signals, suspend). Only one PosixTerminal may be
// active at a time, since signal dispositions belong to the whole process.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/piped_keys.h"
#include "console/platform.h"
#include "console/renderer.h"
#include "console/text_screen.h"

namespace kart {

// Nanoseconds on CLOCK_MONOTONIC, the clock PosixTerminal's deadlines use.
class PosixMonotonicClock : public MonotonicClock {
 public:
  std::int64_t nowNanos() override;
};

// The local time of day, with hundredths.
class PosixTimeOfDayClock : public TimeOfDayClock {
 public:
  TimeOfDay now() override;
};

class PosixTerminal : public TerminalDevice {
 public:
  // Shown instead of the screen while the window is smaller than 80x25, with
  // the window's size below it ("Agora ela tem 80 colunas e 24 linhas.").
  static constexpr std::string_view kSmallWindowNotice =
      "Aumente a janela para pelo menos 80 colunas e 25 linhas.";

  // Standard input and output, colours and cursor style from TERM and COLORTERM.
  PosixTerminal();
  // Any pair of descriptors (a pseudo-terminal in tests). Either may be a
  // pipe or a file: termios is touched only when the input is a terminal.
  PosixTerminal(int inputFd, int outputFd, Renderer renderer);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  void present(const TextScreen& screen) override;
  void bell() override;
  // deadlineNanos is on CLOCK_MONOTONIC. Resizes, suspend and resume are
  // handled inside, keeping the deadline. After the input has ended, a wait
  // with a deadline still lasts until it (Timeout); one without says
  // EndOfInput. Input that is not a terminal is read only as the game asks
  // for keys, by the rules of PipedKeys: a pause reads nothing.
  InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, std::string& bytes) override;
  // Safe to call more than once; the destructor calls it too.
  void restore() override;

 private:
  void enterRawMode();
  std::string setupSequence() const;
  std::string resetSequence(const TextScreen& screen) const;
  // Acts on the signals that arrived; true when one was an interrupt.
  bool handleSignals();
  void suspend();
  void resume();
  void readWindowSize();
  bool windowTooSmall() const;
  std::string smallWindowNotice() const;
  void repaint();
  void writeAll(std::string_view bytes);

  int input_;
  int output_;
  Renderer renderer_;
  bool inputIsTerminal_ = false;
  bool keypadApplication_ = false;  // the keypad switched to application mode
  bool rawMode_ = false;
  termios saved_{};
  bool restored_ = false;
  bool endOfInput_ = false;
  PipedKeys piped_;  // input that is not a terminal, read ahead of the game
  bool bellPending_ = false;
  bool noticeShown_ = false;
  int windowRows_ = 0;  // 0 while the size is not known
  int windowColumns_ = 0;
  TextScreen lastScreen_;
  bool haveScreen_ = false;
};

}  // namespace kart
