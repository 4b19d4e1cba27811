// The signal machinery of the POSIX terminal. Event signals (a resize, a
// suspend, a continue) only set flags and wake poll() through a pipe. Every
// signal whose default action ends the process (an interrupt or a hang-up
// from outside, a crash, a real-time signal...) restores the terminal first,
// with calls that are safe in a handler (write and tcsetattr, from a reset
// string published in advance), and then does what it would have done, so
// that the exit status still shows the signal. One that arrives while a frame
// is being written lets the frame finish first, for at most 0.6 seconds, and
// the reset gets 0.3 more, and a terminal's answer still to come 0.25 more:
// the process ends within about a second whatever the output is doing.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace kart::posix {

// Nanoseconds on CLOCK_MONOTONIC. Safe in a handler, as is the next.
std::int64_t monotonicNanos();
// Whether the terminal's foreground process group is this process's, or
// there is no terminal to ask (terminal < 0) or it is not the controlling
// terminal (a test's pseudo-terminal), where there is no job control.
bool inForeground(int terminal);

// What the event signals asked for since the last look.
struct SignalEvents {
  bool resize = false;   // SIGWINCH
  bool suspend = false;  // SIGTSTP from outside
  bool resumed = false;  // SIGCONT
};

// Creates the wake pipe and installs every handler. The emergency restore
// writes to output and, while it holds a termios, puts it back on terminal;
// it stays away from a terminal whose foreground is another process group.
// Signals the parent ignores (nohup, a background job's SIGINT) stay ignored.
void armSignals(int output, int terminal);
// Puts the earlier dispositions back and closes the wake pipe.
void disarmSignals();

// While the program holds the terminal, an ending signal writes the
// published reset and puts saved back (when it is not null). Once released,
// the terminal is the shell's again and an ending signal leaves it alone.
void holdTerminal(const termios* saved);
void releaseTerminal();
// The bytes the emergency restore writes, replacing the earlier ones.
void publishEmergencyReset(std::string_view reset);
// Whether the terminal's answer to the query is still to come in full: the
// emergency restore then reads input off until the answer has ended (for at
// most 250 ms) before the shell's modes go back, so that it reaches no shell.
void expectAnswer(bool expected);

// A note that an ending signal writes to standard error after the restore,
// ending the process with status instead of the signal (a crash still ends
// as its signal): what the program must not leave untold, such as a save
// that failed. Replaces the earlier one.
void publishEndingNote(std::string_view note, int status);

// The descriptor that becomes readable when an event signal arrives (-1 when
// there is no pipe); poll() waits on it beside the input.
int signalWakeFd();
// Takes the events that arrived; empties the wake pipe when poll() found it
// readable (woken), which costs a read otherwise spent on nothing.
SignalEvents takeSignalEvents(bool woken);

// Writes all of bytes to fd, as one frame: an ending signal waits until the
// frame is out (or the output has been stuck for its grace time), so that a
// restore never lands in the middle of a sequence. Returns 0, or the errno of
// a write that failed.
int writeFrame(int fd, std::string_view bytes);

// Stops the process as SIGTSTP would have; returns once it is continued.
void stopAsSuspended();

}  // namespace kart::posix
