// The signal machinery of the POSIX terminal. Event signals (an interrupt
// from outside, a resize, a suspend, a continue) only set flags and wake
// poll() through a pipe. Signals that end the process and crashes restore the
// terminal first, with calls that are safe in a handler (write and tcsetattr,
// from a reset string published in advance), and then do what they would have
// done, so that the exit status still shows the signal.
#pragma once

#include <termios.h>

#include <string_view>

namespace kart::posix {

// What the event signals asked for since the last look.
struct SignalEvents {
  bool interrupt = false;  // SIGINT from outside
  bool resize = false;     // SIGWINCH
  bool suspend = false;    // SIGTSTP from outside
  bool resumed = false;    // SIGCONT
};

// Creates the wake pipe and installs every handler. The emergency restore
// writes to output and, when saved is not null, puts that termios back on
// input. Signals the parent ignores (nohup, a background job's SIGINT) stay
// ignored.
void armSignals(int input, int output, const termios* saved);
// Puts the earlier dispositions back and closes the wake pipe.
void disarmSignals();
// The bytes the emergency restore writes, replacing the earlier ones.
void publishEmergencyReset(std::string_view reset);

// The descriptor that becomes readable when an event signal arrives (-1 when
// there is no pipe); poll() waits on it beside the input.
int signalWakeFd();
// Takes the events that arrived, and empties the wake pipe.
SignalEvents takeSignalEvents();

// Writes all of bytes to fd. Signals from outside wait until the bytes are
// out, so that a restore never lands in the middle of a frame or a sequence.
void writeWithSignalsHeld(int fd, std::string_view bytes);

// Stops the process as SIGTSTP would have; returns once it is continued.
void stopAsSuspended();

}  // namespace kart::posix
