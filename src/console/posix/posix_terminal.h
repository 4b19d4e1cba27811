// The real platform on a POSIX terminal, without curses: the clocks, and a
// TerminalDevice that puts the terminal in raw mode, draws the screen through
// the Renderer, waits for keys in poll(), and puts everything back on every
// way out (normal exit, ending signals, a failed write, suspend). While its
// process group is in the background it leaves the terminal alone; back in
// the foreground it takes it again and draws the whole screen. Only one
// PosixTerminal may be active at a time, since signal dispositions belong to
// the whole process.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/piped_keys.h"
#include "console/platform.h"
#include "console/renderer.h"
#include "console/terminal_modes.h"
#include "console/terminal_query.h"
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

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, before
// anything else can take it: a closed input then reads as its end, a closed
// output fails every write (it is opened for reading only), and messages to a
// closed standard error vanish.
void openStandardDescriptors();

class PosixTerminal : public TerminalDevice {
 public:
  // The exit status after a write failed.
  static constexpr int kExitOutputFailed = 1;

  // How long the terminal is given to answer the query before the first
  // frame. An answer that comes later is dropped by the key decoder.
  static constexpr std::int64_t kAnswerWaitNanos = 200'000'000;
  // How long after the query an answer that has not come in full is still
  // expected: a sequence that begins as one within it, and goes on as one,
  // is held and dropped, not typed (AnswerHold).
  static constexpr std::int64_t kAnswerExpectedNanos = 2'000'000'000;
  // The most bytes kept of what is typed during the wait for the answer.
  static constexpr std::size_t kTypedAheadLimit = 16384;
  // The shortest time between two repaints for resizes: a window dragged
  // to a new size, or changed a thousand times a second, costs at most one
  // repaint in that time, the last size's coming at its end.
  static constexpr std::int64_t kResizeRepaintGapNanos = 10'000'000;
  // How long the terminal is given at the end, or before a suspend, to
  // finish an answer that has not come in full, so that it reaches no shell.
  static constexpr std::int64_t kLateAnswerWaitNanos = 250'000'000;

  // Standard input and output, colours and cursor style from TERM and
  // COLORTERM, what an erase leaves from the environment and, where that
  // does not settle it, from the terminal's answer.
  PosixTerminal();
  // Any pair of descriptors (a pseudo-terminal in tests). Either may be a
  // pipe or a file: termios is touched only when the input is a terminal.
  // With an environment whose erase it does not settle, and a terminal at
  // both ends, the terminal is asked before the first frame and the
  // renderer told what an erase leaves there.
  PosixTerminal(int inputFd, int outputFd, Renderer renderer,
                std::optional<ColorEnvironment> askedEnvironment = std::nullopt);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  void present(const TextScreen& screen) override;
  void bell() override;
  // deadlineNanos is on CLOCK_MONOTONIC. Resizes, suspend, resume and time
  // in the background are handled inside, keeping the deadline. After the
  // input has ended, a wait with a deadline still lasts until it (Timeout);
  // one without says EndOfInput. After a failed write every wait says
  // EndOfInput at once. Input that is not a terminal is read only as the
  // game asks for keys, by the rules of PipedKeys: a pause reads nothing.
  InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, DeviceInput& input) override;
  // The end of the program: shows the screen as the program left it, without
  // the function-key legend, with the cursor at the start of the line below
  // the last output; puts the terminal back; after a failed write, names the
  // error in one line on standard error. Returns the exit status: the given
  // one, or 1 when the output failed.
  int finish(const TextScreen& screen, int status) override;
  // The same steps with the last screen presented. Safe to call more than
  // once; the destructor calls it too.
  void restore();

 private:
  void enterRawMode();
  TerminalModeChoice modeChoice() const;
  std::string setupSequence() const;
  std::string resetSequence(const TextScreen& screen) const;
  // Whether the terminal's foreground process group is this process's (or
  // there is no terminal to ask).
  bool inForeground() const;
  // Whether the foreground, where it may have changed hands, is no longer
  // this process's; asked once after each such moment.
  bool foregroundLost();
  // Lets go of the terminal without touching it (it is another group's now).
  void letGo();
  // Whether output may be written now: the terminal is held, in the
  // foreground, and no write has failed.
  bool mayDraw();
  // Raw mode, the set-up and the whole screen; and back as at exit.
  void takeTerminal();
  // lastFrame goes out before the reset.
  void giveTerminalBack(std::string_view lastFrame = {});
  // Acts on the signals that arrived and on the foreground changing hands.
  void handleSignals();
  // Waits in the background until the foreground is back or the deadline
  // passes; false at the deadline.
  bool waitInBackground(std::optional<std::int64_t> deadlineNanos);
  // Sends the query and reads the answer, for at most kAnswerWaitNanos;
  // what else was typed meanwhile waits in typedAhead_.
  void askTheTerminal();
  // Follows an answer that came late in what is read, until it is complete.
  void noteLateAnswer(std::string_view received);
  // What of the bytes received passes on as keys while an answer may still
  // be coming; all of them once none is expected.
  std::string throughAnswerHold(std::string_view received);
  // Reads and drops input until a late answer is complete, for at most
  // kLateAnswerWaitNanos.
  void awaitLateAnswer();
  // Reads what came before the deadline, at most size bytes; 0 when nothing
  // came in time, or at the end of input or an error.
  std::size_t readBefore(std::int64_t deadline, char* buffer, std::size_t size);
  void readWindowSize();
  bool windowTooSmall() const;
  void repaint();
  // A repaint for a resize: now, or at the end of the gap since the last.
  void repaintForResize();
  void writeAll(std::string_view bytes);

  int input_;
  int output_;
  int terminal_ = -1;  // the terminal drawn on: the input, else the output, if either is one
  Renderer renderer_;
  bool inputIsTerminal_ = false;
  bool keypadApplication_ = false;  // the keypad switched to application mode
  bool sizeRequested_ = false;      // the window was asked to grow, if it had to
  bool held_ = false;               // raw mode and the set-up are in force
  bool shellModes_ = true;          // the terminal has the modes in saved_, not raw mode
  termios saved_{};
  int writeError_ = 0;  // the errno of a failed write
  bool restored_ = false;
  bool foregroundUnsure_ = false;  // the foreground may have changed hands since it was last asked
  bool woken_ = false;             // poll() found the signals' wake pipe readable
  bool endOfInput_ = false;
  PipedKeys piped_;                                   // input that is not a terminal, read ahead of the game
  std::optional<ColorEnvironment> askedEnvironment_;  // not asked yet, and to be
  std::string typedAhead_;                            // read while waiting for the answer
  std::optional<TerminalAnswer> lateAnswer_;          // an answer not yet complete after the wait
  std::optional<AnswerHold> answerHold_;              // while an answer may still be coming
  std::int64_t answerExpectedUntil_ = 0;
  bool bellPending_ = false;
  bool noticeShown_ = false;
  bool repaintPending_ = false;         // a resize's repaint waits for the gap's end
  std::int64_t nextResizeRepaint_ = 0;  // when the gap ends
  int windowRows_ = 0;                  // 0 while the size is not known
  int windowColumns_ = 0;
  TextScreen lastScreen_;
  bool haveScreen_ = false;
};

}  // namespace kart
