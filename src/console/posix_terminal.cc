// PosixTerminal: raw mode, signals, poll() and the matching set-up and restore
// steps. Signal handlers only set flags and wake poll() through a pipe, except
// the fatal ones, which restore the terminal with calls that are safe in a
// handler (write and tcsetattr, from a reset string built in advance) and then
// let the signal do what it would have done. While a frame is written, signals
// sent from outside wait, so that a restore never cuts a frame in half.
//
// Set-up, in order, and its undo in restore():
//   save the termios               -> put it back with TCSAFLUSH (typed-ahead keys
//                                     do not reach the shell)
//   wake pipe and signal handlers  -> earlier dispositions back, pipe closed
//   raw mode                       -> (the saved termios, above)
//   autowrap off, bracketed paste  -> autowrap on, bracketed paste off
//   hidden cursor, window cleared  -> SGR reset, default cursor shape, cursor
//                                     shown where the screen's cursor is; the
//                                     last screen stays (no alternate screen)
#include "console/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace kart {
namespace {

// --- State shared with the signal handlers ---------------------------------

volatile std::sig_atomic_t interruptRequested = 0;  // SIGINT from outside
volatile std::sig_atomic_t resizeRequested = 0;     // SIGWINCH
volatile std::sig_atomic_t suspendRequested = 0;    // SIGTSTP from outside
volatile std::sig_atomic_t continued = 0;           // SIGCONT
int wakeRead = -1;
int wakeWrite = -1;

// What the fatal handler needs, set before it is armed.
volatile std::sig_atomic_t emergencyArmed = 0;
int emergencyInput = -1;
int emergencyOutput = -1;
bool emergencyHasTermios = false;
termios emergencyTermios{};
// The reset string, double-buffered: the program fills the buffer not in use
// and then switches, so a handler never sees a half-written string.
constexpr std::size_t kResetCapacity = 256;
char resetBuffers[2][kResetCapacity];
volatile std::sig_atomic_t resetLength[2] = {0, 0};
volatile std::sig_atomic_t resetCurrent = 0;

PosixTerminal* activeTerminal = nullptr;

// Signals that end the process by default: the terminal is restored first.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
// Crashes: always caught (a sanitizer's handler runs afterwards, chained).
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Events the program acts on.
constexpr int kEventSignals[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};

struct sigaction earlierActions[NSIG];
bool installed[NSIG] = {};

void writeFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (::poll(&out, 1, 1000) <= 0) return;  // output stuck: give up rather than hang
    } else {
      return;  // the terminal is gone; nothing more can be shown
    }
  }
}

void emergencyRestore() {
  if (!emergencyArmed) return;
  emergencyArmed = 0;
  std::atomic_signal_fence(std::memory_order_acquire);
  const int current = resetCurrent;
  writeFully(emergencyOutput, resetBuffers[current], static_cast<std::size_t>(resetLength[current]));
  // After a hang-up this fails; nothing is left to restore then.
  if (emergencyHasTermios) ::tcsetattr(emergencyInput, TCSAFLUSH, &emergencyTermios);
}

bool isFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void onFatalSignal(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  emergencyRestore();
  ::sigaction(sig, &earlierActions[sig], nullptr);
  installed[sig] = false;
  // A fault strikes again by itself when the handler returns; anything sent
  // (kill, raise, abort, the kernel's SIGPIPE) is sent again, so that the
  // exit status shows the signal.
  if (!(isFault(sig) && info != nullptr && info->si_code > 0)) ::raise(sig);
  errno = savedErrno;
}

void onEventSignal(int sig) {
  const int savedErrno = errno;
  switch (sig) {
    case SIGINT: interruptRequested = 1; break;
    case SIGWINCH: resizeRequested = 1; break;
    case SIGTSTP: suspendRequested = 1; break;
    case SIGCONT: continued = 1; break;
    default: break;
  }
  if (wakeWrite >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t ignored = ::write(wakeWrite, &byte, 1);  // a full pipe is awake anyway
  }
  errno = savedErrno;
}

bool isIgnored(int sig) {
  struct sigaction current {};
  ::sigaction(sig, nullptr, &current);
  return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
}

void install(int sig, bool fatal, bool keepIgnored) {
  // A signal the parent chose to ignore (nohup, a background job's SIGINT)
  // stays ignored.
  if (keepIgnored && isIgnored(sig)) return;
  struct sigaction action {};
  sigfillset(&action.sa_mask);
  if (fatal) {
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO;
  } else {
    action.sa_handler = onEventSignal;
    action.sa_flags = SA_RESTART;
  }
  if (::sigaction(sig, &action, &earlierActions[sig]) == 0) installed[sig] = true;
}

void installHandlers() {
  for (int sig : kEndingSignals) install(sig, true, true);
  for (int sig : kCrashSignals) install(sig, true, false);
  for (int sig : kEventSignals) install(sig, false, sig == SIGINT || sig == SIGTSTP);
}

void uninstallHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (installed[sig]) ::sigaction(sig, &earlierActions[sig], nullptr);
    installed[sig] = false;
  }
}

void drainWakePipe() {
  char buffer[64];
  while (wakeRead >= 0 && ::read(wakeRead, buffer, sizeof buffer) > 0) {
  }
}

void restoreAtExit() {
  if (activeTerminal != nullptr) activeTerminal->restore();
}

std::int64_t monotonicNanos() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void appendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

// --- Clocks -----------------------------------------------------------------

std::int64_t PosixMonotonicClock::nowNanos() { return monotonicNanos(); }

TimeOfDay PosixTimeOfDayClock::now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  ::localtime_r(&ts.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                   static_cast<int>(ts.tv_nsec / 10'000'000)};
}

// --- Set-up and restore -------------------------------------------------------

PosixTerminal::PosixTerminal()
    : PosixTerminal(STDIN_FILENO, STDOUT_FILENO,
                    Renderer(colorModeFor(environment("TERM"), environment("COLORTERM")),
                             cursorStyleFor(environment("TERM")))) {}

PosixTerminal::PosixTerminal(int inputFd, int outputFd, Renderer renderer)
    : input_(inputFd), output_(outputFd), renderer_(std::move(renderer)) {
  if (activeTerminal != nullptr) throw std::logic_error("only one PosixTerminal may be active");

  // Save the termios, when the input is a terminal at all.
  inputIsTerminal_ = ::isatty(input_) == 1 && ::tcgetattr(input_, &saved_) == 0;
  emergencyInput = input_;
  emergencyOutput = output_;
  emergencyTermios = saved_;
  emergencyHasTermios = inputIsTerminal_;

  // Wake pipe, so that a signal between two checks still ends poll().
  int fds[2];
  if (::pipe(fds) == 0) {
    for (int fd : fds) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  interruptRequested = 0;
  resizeRequested = 0;
  suspendRequested = 0;
  continued = 0;
  activeTerminal = this;
  publishEmergencyReset();
  emergencyArmed = 1;
  installHandlers();
  static const bool atExitRegistered = std::atexit(restoreAtExit) == 0;
  (void)atExitRegistered;

  enterRawMode();
  readWindowSize();
  writeAll(setupSequence());
}

PosixTerminal::~PosixTerminal() { restore(); }

void PosixTerminal::enterRawMode() {
  if (!inputIsTerminal_) return;
  termios raw = saved_;
  // No line editing or echo; Ctrl+C, Ctrl+Z, Ctrl+\ arrive as bytes, not signals.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Ctrl+S and Ctrl+Q as bytes; Enter stays CR (not LF, which is Ctrl+J);
  // all 8 bits of UTF-8 kept; a break condition is no signal.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // No output processing: the renderer sends CR and LF itself.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // read() returns once a byte is there; poll() does the waiting.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  rawMode_ = ::tcsetattr(input_, TCSADRAIN, &raw) == 0;
}

std::string PosixTerminal::setupSequence() const {
  std::string out;
  out += "\x1b[?7l";                            // autowrap off: the last column never wraps
  if (inputIsTerminal_) out += "\x1b[?2004h";  // bracketed paste: pasted text is marked
  out += "\x1b[?25l";                           // cursor hidden until line input shows it
  out += "\x1b[0;37;40m\x1b[H\x1b[2J";          // the window cleared to black
  return out;
}

std::string PosixTerminal::resetSequence(const TextScreen& screen) const {
  std::string out;
  out += "\x1b[0m";                             // colours and blink back to the terminal's
  out += renderer_.defaultCursorShape();        // the cursor shape the user had
  if (inputIsTerminal_) out += "\x1b[?2004l";  // bracketed paste off
  out += "\x1b[?7h";                            // autowrap on
  out += "\x1b[?25h";                           // cursor shown
  // The cursor where the screen's cursor is; after a full row, at the start
  // of the next line, as the next character would have gone.
  if (screen.cursorColumn() > kColumns) {
    appendCursorPosition(out, screen.cursorRow(), kColumns);
    out += "\r\n";
  } else {
    appendCursorPosition(out, screen.cursorRow(), screen.cursorColumn());
  }
  return out;
}

void PosixTerminal::publishEmergencyReset() {
  const std::string reset = resetSequence(lastScreen_);
  const int next = 1 - resetCurrent;
  const std::size_t length = std::min(reset.size(), kResetCapacity);
  std::memcpy(resetBuffers[next], reset.data(), length);
  resetLength[next] = static_cast<std::sig_atomic_t>(length);
  std::atomic_signal_fence(std::memory_order_release);
  resetCurrent = next;
}

void PosixTerminal::restore() {
  if (restored_) return;
  restored_ = true;

  std::string out;
  if (bellPending_) out += '\a';
  if (haveScreen_ && !windowTooSmall()) {
    // The last screen stays, without the function-key legend.
    TextScreen last = lastScreen_;
    last.setLegendShown(false);
    out += renderer_.render(last);
  }
  out += resetSequence(lastScreen_);
  writeAll(out);

  emergencyArmed = 0;
  if (rawMode_) ::tcsetattr(input_, TCSAFLUSH, &saved_);
  rawMode_ = false;
  uninstallHandlers();
  if (wakeRead >= 0) ::close(wakeRead);
  if (wakeWrite >= 0) ::close(wakeWrite);
  wakeRead = wakeWrite = -1;
  activeTerminal = nullptr;
}

// --- Output -----------------------------------------------------------------

void PosixTerminal::writeAll(std::string_view bytes) {
  // A signal that ends the program waits until the bytes are all out, so its
  // restore never lands in the middle of a frame or of a sequence.
  sigset_t asynchronous;
  sigset_t before;
  sigemptyset(&asynchronous);
  for (int sig : kEndingSignals) sigaddset(&asynchronous, sig);
  for (int sig : kEventSignals) sigaddset(&asynchronous, sig);
  ::sigprocmask(SIG_BLOCK, &asynchronous, &before);
  writeFully(output_, bytes.data(), bytes.size());
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void PosixTerminal::present(const TextScreen& screen) {
  if (&screen != &lastScreen_) lastScreen_ = screen;
  haveScreen_ = true;
  std::string out;
  if (bellPending_) out += '\a';
  bellPending_ = false;
  if (!windowTooSmall()) {
    noticeShown_ = false;
    out += renderer_.render(screen);
  } else if (!noticeShown_) {
    out += smallWindowNotice();
    noticeShown_ = true;
    renderer_.invalidate();
  }
  publishEmergencyReset();
  writeAll(out);
}

void PosixTerminal::bell() { bellPending_ = true; }

void PosixTerminal::readWindowSize() {
  winsize size{};
  const int fd = ::isatty(output_) == 1 ? output_ : input_;
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0) {
    // A pseudo-terminal nobody sized reports 0 x 0: treated as not known.
    windowRows_ = size.ws_row;
    windowColumns_ = size.ws_col;
  } else {
    windowRows_ = windowColumns_ = 0;
  }
  renderer_.setWindowSize(windowRows_, windowColumns_);
}

bool PosixTerminal::windowTooSmall() const {
  return windowRows_ > 0 && windowColumns_ > 0 && (windowRows_ < kRows || windowColumns_ < kColumns);
}

std::string PosixTerminal::smallWindowNotice() const {
  std::string out = "\x1b[0;37;40m\x1b[H\x1b[2J\x1b[?25l";
  // Word-wrapped by hand (autowrap is off), and every cell of the window
  // written, so that it is black even where an erase is not.
  std::string_view rest = kSmallWindowNotice;
  const std::size_t width = static_cast<std::size_t>(windowColumns_);
  for (int row = 1; row <= windowRows_; ++row) {
    std::size_t take = std::min(rest.size(), width);
    if (take < rest.size()) {
      const std::size_t blank = rest.rfind(' ', take);
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    appendCursorPosition(out, row, 1);
    out += rest.substr(0, take);
    out.append(width - take, ' ');
    rest.remove_prefix(take);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return out;
}

void PosixTerminal::repaint() {
  renderer_.invalidate();
  noticeShown_ = false;
  if (haveScreen_) present(lastScreen_);
}

// --- Input and events ---------------------------------------------------------

void PosixTerminal::suspend() {
  // Give the terminal back as at exit, then stop as SIGTSTP would have.
  writeAll(resetSequence(lastScreen_));
  if (rawMode_) ::tcsetattr(input_, TCSAFLUSH, &saved_);
  rawMode_ = false;
  struct sigaction ours {};
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(SIGTSTP, &byDefault, &ours);
  sigset_t tstp;
  sigset_t before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, &before);
  ::raise(SIGTSTP);  // stopped here until SIGCONT
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  continued = 1;
}

void PosixTerminal::resume() {
  if (inputIsTerminal_) {
    // Changing the modes from the background would stop the process with
    // SIGTTOU; the SIGCONT of a later "fg" comes back here.
    const pid_t foreground = ::tcgetpgrp(input_);
    if (foreground != -1 && foreground != ::getpgrp()) return;
    enterRawMode();
  }
  writeAll(setupSequence());
  readWindowSize();
  repaint();
}

void PosixTerminal::handleSignals() {
  drainWakePipe();
  if (suspendRequested) {
    suspendRequested = 0;
    suspend();
  }
  if (continued) {
    continued = 0;
    resume();
  }
  if (resizeRequested) {
    resizeRequested = 0;
    readWindowSize();
    repaint();
  }
}

void PosixTerminal::appendInput(std::string_view received, std::string& bytes) {
  if (inputIsTerminal_) {
    bytes += received;
    return;
  }
  // Keys from a pipe or a file come as lines: a line feed, or a carriage
  // return with a line feed, is the Enter a terminal sends as CR.
  for (char c : received) {
    if (c == '\n' && afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      continue;
    }
    afterCarriageReturn_ = c == '\r';
    bytes += c == '\n' ? '\r' : c;
  }
}

InputEvent PosixTerminal::waitInput(std::optional<std::int64_t> deadlineNanos, std::string& bytes) {
  for (;;) {
    handleSignals();
    if (interruptRequested) {
      interruptRequested = 0;
      return InputEvent::Break;
    }
    // Once input has ended, a timed wait (a pause) still lasts its time,
    // so the keys already read are answered first; only a wait for a key
    // that can never come ends.
    if (endOfInput_ && !deadlineNanos) return InputEvent::EndOfInput;
    int timeoutMillis = -1;
    if (deadlineNanos) {
      const std::int64_t left = *deadlineNanos - monotonicNanos();
      if (left <= 0) return InputEvent::Timeout;
      // Rounded up, so that poll() never wakes before the deadline.
      timeoutMillis = static_cast<int>(std::min<std::int64_t>((left + 999'999) / 1'000'000, INT_MAX));
    }
    // poll() skips a negative descriptor: after the end only signals wake it.
    pollfd fds[2] = {{endOfInput_ ? -1 : input_, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    const int ready = ::poll(fds, wakeRead >= 0 ? 2 : 1, timeoutMillis);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      if (endOfInput_) return InputEvent::EndOfInput;  // poll() itself fails: nothing to wait on
      endOfInput_ = true;
      continue;
    }
    if (ready == 0 || fds[0].revents == 0) continue;  // the deadline, or a signal's wake-up
    char buffer[4096];
    const ssize_t n = ::read(input_, buffer, sizeof buffer);
    if (n > 0) {
      appendInput(std::string_view(buffer, static_cast<std::size_t>(n)), bytes);
      return InputEvent::Bytes;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of file, a hung-up terminal (POLLHUP, EIO) or a closed descriptor:
    // from now on no more bytes are read.
    endOfInput_ = true;
  }
}

}  // namespace kart
