// PosixTerminal: raw mode, poll() and the matching set-up and restore steps.
// The signals it reacts to, and the emergency restore of the ending ones, are
// in posix_signals.h.
//
// Set-up, in order, and its undo in restore():
//   save the termios               -> put it back with TCSAFLUSH (typed-ahead keys
//                                     do not reach the shell)
//   wake pipe and signal handlers  -> earlier dispositions back, pipe closed
//   raw mode                       -> (the saved termios, above)
//   autowrap off, bracketed paste, -> autowrap on, bracketed paste off,
//   application keypad                numeric keypad
//   hidden cursor, window cleared  -> SGR reset, default cursor shape, cursor
//                                     shown where the screen's cursor is; the
//                                     last screen stays (no alternate screen)
#include "console/posix/posix_terminal.h"

#include "console/escape_sequences.h"
#include "console/posix/posix_signals.h"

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

PosixTerminal* activeTerminal = nullptr;

void restoreAtExit() {
  if (activeTerminal != nullptr) activeTerminal->restore();
}

std::int64_t monotonicNanos() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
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
                    Renderer(colorModeFor({.term = environment("TERM"),
                                           .colorTerm = environment("COLORTERM"),
                                           .noColor = environment("NO_COLOR"),
                                           .screenSession = environment("STY"),
                                           .tmux = environment("TMUX")}),
                             cursorStyleFor(environment("TERM")))) {}

PosixTerminal::PosixTerminal(int inputFd, int outputFd, Renderer renderer)
    : input_(inputFd), output_(outputFd), renderer_(std::move(renderer)) {
  if (activeTerminal != nullptr) throw std::logic_error("only one PosixTerminal may be active");

  // Save the termios, when the input is a terminal at all.
  inputIsTerminal_ = ::isatty(input_) == 1 && ::tcgetattr(input_, &saved_) == 0;
  // The application keypad sends keypad keys as SS3 sequences, so that
  // tmux's keypad Enter is not a line feed (Ctrl+J) and st's Del and Ins are
  // the usual sequences. Not on the Linux console, whose application keypad
  // sends / * - as the F2-F4 of other terminals and + as a comma.
  keypadApplication_ = inputIsTerminal_ && renderer_.cursorStyle() != CursorStyle::LinuxConsole;
  activeTerminal = this;
  posix::publishEmergencyReset(resetSequence(lastScreen_));
  posix::armSignals(input_, output_, inputIsTerminal_ ? &saved_ : nullptr);
  static const bool atExitRegistered = std::atexit(restoreAtExit) == 0;
  (void)atExitRegistered;

  enterRawMode();
  readWindowSize();
  std::string setup = setupSequence();
  // A window smaller than the screen is asked once to grow (xterm's window
  // operation; most terminals ignore it). If it grows, SIGWINCH redraws.
  if (windowTooSmall() && ::isatty(output_) == 1) {
    escape::appendWindowSizeRequest(setup, std::max(windowRows_, kRows), std::max(windowColumns_, kColumns));
  }
  writeAll(setup);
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
  out += escape::kAutowrapOff;                                // the last column never wraps
  if (inputIsTerminal_) out += escape::kBracketedPasteOn;     // pasted text is marked
  if (keypadApplication_) out += escape::kKeypadApplication;
  out += escape::kCursorHidden;                               // until line input shows it
  out += renderer_.blankColors() + std::string(escape::kHomeAndErase);  // the window cleared to black
  return out;
}

std::string PosixTerminal::resetSequence(const TextScreen& screen) const {
  std::string out;
  out += escape::kAttributesReset;                          // colours and blink back to the terminal's
  out += renderer_.defaultCursorShape();                    // the cursor shape the user had
  if (keypadApplication_) out += escape::kKeypadNumeric;
  if (inputIsTerminal_) out += escape::kBracketedPasteOff;
  out += escape::kAutowrapOn;
  out += escape::kCursorShown;
  // The cursor where the screen's cursor is; after a full row, at the start
  // of the next line, as the next character would have gone.
  if (screen.cursorColumn() > kColumns) {
    escape::appendCursorPosition(out, screen.cursorRow(), kColumns);
    out += "\r\n";
  } else {
    escape::appendCursorPosition(out, screen.cursorRow(), screen.cursorColumn());
  }
  return out;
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

  posix::disarmSignals();
  if (rawMode_) ::tcsetattr(input_, TCSAFLUSH, &saved_);
  rawMode_ = false;
  activeTerminal = nullptr;
}

// --- Output -----------------------------------------------------------------

void PosixTerminal::writeAll(std::string_view bytes) { posix::writeWithSignalsHeld(output_, bytes); }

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
  posix::publishEmergencyReset(resetSequence(lastScreen_));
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

namespace {

std::string counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

}  // namespace

std::string PosixTerminal::smallWindowNotice() const {
  std::string out = renderer_.blankColors();
  out += escape::kHomeAndErase;
  out += escape::kCursorHidden;
  // The request, and on a line of its own the window's size now.
  const std::string size = "Agora ela tem " + counted(windowColumns_, "coluna", "colunas") + " e " +
                           counted(windowRows_, "linha", "linhas") + ".";
  const std::string_view paragraphs[] = {kSmallWindowNotice, size};
  // Word-wrapped by hand (autowrap is off), and every cell of the window
  // written, so that it is black even where an erase is not.
  std::size_t paragraph = 0;
  std::string_view rest = paragraphs[0];
  const std::size_t width = static_cast<std::size_t>(windowColumns_);
  for (int row = 1; row <= windowRows_; ++row) {
    if (rest.empty() && paragraph + 1 < std::size(paragraphs)) rest = paragraphs[++paragraph];
    std::size_t take = std::min(rest.size(), width);
    if (take < rest.size()) {
      const std::size_t blank = rest.rfind(' ', take);
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    escape::appendCursorPosition(out, row, 1);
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
  posix::stopAsSuspended();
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

bool PosixTerminal::handleSignals() {
  posix::SignalEvents events = posix::takeSignalEvents();
  if (events.suspend) {
    suspend();
    // Continued: whatever else arrived while stopped comes along.
    const posix::SignalEvents meanwhile = posix::takeSignalEvents();
    events.interrupt = events.interrupt || meanwhile.interrupt;
    events.resize = events.resize || meanwhile.resize;
    events.resumed = true;
  }
  if (events.resumed) resume();
  if (events.resize) {
    readWindowSize();
    repaint();
  }
  return events.interrupt;
}

InputEvent PosixTerminal::waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, std::string& bytes) {
  // Keys from a file or a pipe go out as the wait asks for them; a pause
  // takes none, so the input is not even read during one.
  const bool piped = !inputIsTerminal_;
  for (;;) {
    if (handleSignals()) return InputEvent::Break;
    bool readMore = !endOfInput_;
    if (piped) {
      readMore = readMore && kind != WaitKind::Pause;
      if (kind != WaitKind::Pause && piped_.take(kind, bytes) == PipedKeys::Take::Taken) return InputEvent::Bytes;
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
    const int wakeFd = posix::signalWakeFd();
    pollfd fds[2] = {{readMore ? input_ : -1, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMillis);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      if (endOfInput_) return InputEvent::EndOfInput;  // poll() itself fails: nothing to wait on
      endOfInput_ = true;
      piped_.ended();
      continue;
    }
    if (ready == 0 || fds[0].revents == 0) continue;  // the deadline, or a signal's wake-up
    char buffer[4096];
    const ssize_t n = ::read(input_, buffer, sizeof buffer);
    if (n > 0) {
      const std::string_view received(buffer, static_cast<std::size_t>(n));
      if (piped) {
        piped_.received(received);
        continue;
      }
      bytes += received;
      return InputEvent::Bytes;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of file, a hung-up terminal (POLLHUP, EIO) or a closed descriptor:
    // from now on no more bytes are read.
    endOfInput_ = true;
    piped_.ended();
  }
}

}  // namespace kart
