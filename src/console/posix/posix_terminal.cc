// PosixTerminal: raw mode, poll() and the matching set-up and restore steps.
// The signals it reacts to, the frame writes and the emergency restore of the
// ending signals are in posix_signals.h.
//
// Set-up, in order, and its undo in restore():
//   wake pipe and signal handlers  -> earlier dispositions back, pipe closed
//   save the termios (each time the -> put it back at once, typed-ahead keys
//     terminal is taken)              dropped (they do not reach the shell)
//   raw mode                       -> (the saved termios, above)
//   the terminal asked what it is  -> an answer still missing awaited a
//     (the first time, where the      moment, so that it reaches no shell
//     environment does not tell)
//   the modes of terminal_modes.h  -> undone, last first
//   window cleared                 -> SGR reset, default cursor shape, cursor
//                                     where the screen's cursor is; the last
//                                     screen stays (no alternate screen)
#include "console/posix/posix_terminal.h"

#include "console/device_policy.h"
#include "console/escape_sequences.h"
#include "console/posix/posix_signals.h"
#include "console/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

using posix::monotonicNanos;

// Whether the descriptor is one of the kernel's virtual consoles (/dev/ttyN),
// which no multiplexer sits in front of.
bool isLinuxConsole(int fd) {
  char name[64];
  if (::ttyname_r(fd, name, sizeof name) != 0) return false;
  const std::string_view path = name;
  constexpr std::string_view kPrefix = "/dev/tty";
  return path.starts_with(kPrefix) && path.size() > kPrefix.size() &&
         path.find_first_not_of("0123456789", kPrefix.size()) == std::string_view::npos;
}

// Milliseconds until the deadline, rounded up so that poll() never wakes
// before it, and at most `limit`.
int millisecondsUntil(std::int64_t deadlineNanos, std::int64_t limit = INT_MAX) {
  const std::int64_t left = std::max<std::int64_t>(deadlineNanos - monotonicNanos(), 0);
  return static_cast<int>(std::min<std::int64_t>((left + 999'999) / 1'000'000, limit));
}

// How often the background wait looks for an fg that sent no SIGCONT.
constexpr std::int64_t kBackgroundLookMillis = 250;

}  // namespace

void openStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower ones are open by now, so open() takes this one.
    const int opened = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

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
                    rendererFor(processColorEnvironment(isLinuxConsole(STDIN_FILENO))),
                    processColorEnvironment(isLinuxConsole(STDIN_FILENO))) {}

PosixTerminal::PosixTerminal(int inputFd, int outputFd, Renderer renderer,
                             std::optional<ColorEnvironment> askedEnvironment)
    : input_(inputFd), output_(outputFd), renderer_(std::move(renderer)) {
  if (activeTerminal != nullptr) throw std::logic_error("only one PosixTerminal may be active");

  // Modes are set only when the input is a terminal; the foreground is asked
  // of whichever descriptor is one.
  inputIsTerminal_ = ::isatty(input_) == 1 && ::tcgetattr(input_, &saved_) == 0;
  terminal_ = inputIsTerminal_ ? input_ : (::isatty(output_) == 1 ? output_ : -1);
  // The application keypad sends keypad keys as SS3 sequences, so that
  // tmux's keypad Enter is not a line feed (Ctrl+J) and st's Del and Ins are
  // the usual sequences. Not on the Linux console, whose application keypad
  // sends / * - as the F2-F4 of other terminals and + as a comma.
  keypadApplication_ = inputIsTerminal_ && renderer_.cursorStyle() != CursorStyle::LinuxConsole;
  // Asked only where the environment leaves it open and the answer can come back.
  if (askedEnvironment && !eraseFillFromEnvironment(*askedEnvironment) && inputIsTerminal_ &&
      ::isatty(output_) == 1) {
    askedEnvironment_ = askedEnvironment;
  }
  activeTerminal = this;
  posix::armSignals(output_, terminal_);
  static const bool atExitRegistered = std::atexit(restoreAtExit) == 0;
  (void)atExitRegistered;

  // Started in the background, it takes the terminal once it is handed it.
  if (inForeground()) takeTerminal();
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
  if (::tcsetattr(input_, TCSADRAIN, &raw) == 0) shellModes_ = false;
}

TerminalModeChoice PosixTerminal::modeChoice() const {
  return {.keyboard = inputIsTerminal_, .applicationKeypad = keypadApplication_};
}

std::string PosixTerminal::setupSequence() const {
  std::string out = terminalModesSet(modeChoice());
  out += renderer_.blankColors() + std::string(escape::kHomeAndErase);  // the window cleared to black
  return out;
}

std::string PosixTerminal::resetSequence(const TextScreen& screen) const {
  std::string out;
  out += escape::kAttributesReset;        // colours and blink back to the terminal's
  out += renderer_.defaultCursorShape();  // the cursor shape the user had
  out += terminalModesUndone(modeChoice());
  // The cursor at the start of the line below the last output, so that what
  // the shell prints next starts a line of its own.
  if (screen.cursorColumn() > 1) {
    escape::appendCursorPosition(out, screen.cursorRow(), std::min(screen.cursorColumn(), kColumns));
    out += "\r\n";
  } else {
    escape::appendCursorPosition(out, screen.cursorRow(), screen.cursorColumn());
  }
  return out;
}

bool PosixTerminal::inForeground() const { return posix::inForeground(terminal_); }

bool PosixTerminal::foregroundLost() {
  if (!foregroundUnsure_) return false;
  foregroundUnsure_ = false;
  return !inForeground();
}

void PosixTerminal::letGo() {
  // Hands off until the foreground is back, without touching the terminal.
  held_ = false;
  posix::releaseTerminal();
}

void PosixTerminal::takeTerminal() {
  // The modes the terminal was handed over with are the ones given back.
  if (inputIsTerminal_ && shellModes_) ::tcgetattr(input_, &saved_);
  posix::publishEmergencyReset(resetSequence(lastScreen_));
  posix::holdTerminal(inputIsTerminal_ ? &saved_ : nullptr);
  held_ = true;
  enterRawMode();
  askTheTerminal();
  readWindowSize();
  std::string setup = setupSequence();
  // A window smaller than the screen is asked once, the first time, to grow
  // (xterm's window operation; most terminals ignore it). If it grows,
  // SIGWINCH redraws.
  if (!sizeRequested_ && windowTooSmall() && ::isatty(output_) == 1) {
    escape::appendWindowSizeRequest(setup, std::max(windowRows_, kRows), std::max(windowColumns_, kColumns));
  }
  sizeRequested_ = true;
  writeAll(setup);
  repaint();
}

void PosixTerminal::askTheTerminal() {
  if (!askedEnvironment_) return;
  const ColorEnvironment asked = *askedEnvironment_;
  askedEnvironment_.reset();
  posix::expectAnswer(true);
  writeAll(kTerminalQuery);
  TerminalAnswer answer;
  AnswerHold hold;
  const std::int64_t askedAt = monotonicNanos();
  const std::int64_t deadline = askedAt + kAnswerWaitNanos;
  while (writeError_ == 0 && !answer.complete() && monotonicNanos() < deadline) {
    char buffer[512];
    const std::size_t n = readBefore(deadline, buffer, sizeof buffer);
    if (n == 0) break;  // an end of input is found again by the next wait
    const std::string_view received(buffer, n);
    answer.read(received);
    // Keys typed meanwhile wait, up to a limit; the answers are dropped.
    const std::string keys = hold.feed(received, monotonicNanos());
    typedAhead_.append(keys, 0, kTypedAheadLimit - std::min(typedAhead_.size(), kTypedAheadLimit));
  }
  renderer_.setEraseFill(eraseFillFor(asked, answer));
  if (!answer.complete() && writeError_ == 0) {
    lateAnswer_ = answer;
    answerHold_ = hold;
    answerExpectedUntil_ = askedAt + kAnswerExpectedNanos;
  } else {
    typedAhead_ += hold.release();
  }
  posix::expectAnswer(lateAnswer_.has_value());
}

void PosixTerminal::noteLateAnswer(std::string_view received) {
  if (!lateAnswer_) return;
  lateAnswer_->read(received);
  if (lateAnswer_->complete()) {
    lateAnswer_.reset();
    posix::expectAnswer(false);
  }
}

std::string PosixTerminal::throughAnswerHold(std::string_view received) {
  if (!answerHold_) return std::string(received);
  const std::int64_t now = monotonicNanos();
  std::string keys = answerHold_->feed(received, now);
  // A sequence begun in time may go on past it, a byte at a time.
  if (!lateAnswer_ || (now >= answerExpectedUntil_ && !answerHold_->deadline())) {
    keys += answerHold_->release();
    answerHold_.reset();
  }
  return keys;
}

void PosixTerminal::awaitLateAnswer() {
  const std::int64_t deadline = monotonicNanos() + kLateAnswerWaitNanos;
  while (lateAnswer_ && monotonicNanos() < deadline) {
    char buffer[512];
    const std::size_t n = readBefore(deadline, buffer, sizeof buffer);
    if (n == 0) break;
    noteLateAnswer(std::string_view(buffer, n));
  }
}

std::size_t PosixTerminal::readBefore(std::int64_t deadline, char* buffer, std::size_t size) {
  for (;;) {
    pollfd fd{input_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, millisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    const ssize_t n = ::read(input_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
}

void PosixTerminal::giveTerminalBack(std::string_view lastFrame) {
  if (!held_) return;
  held_ = false;
  // From the background the terminal is the shell's already: nothing is
  // written or set (either would stop the process, or disturb the shell).
  if (inForeground()) {
    std::string out(lastFrame);
    out += resetSequence(lastScreen_);
    writeAll(out);
    if (inputIsTerminal_ && !shellModes_) {
      awaitLateAnswer();
      // At once, not after the output drains, which a stalled terminal never does.
      ::tcflush(input_, TCIFLUSH);
      if (::tcsetattr(input_, TCSANOW, &saved_) == 0) shellModes_ = true;
    }
  }
  posix::releaseTerminal();
}

bool PosixTerminal::mayDraw() {
  if (held_ && foregroundLost()) letGo();
  return held_ && writeError_ == 0;
}

void PosixTerminal::restore() {
  if (restored_) return;
  restored_ = true;

  std::string last;
  if (bellPending_) last += '\a';
  if (repaintPending_) renderer_.invalidate();  // the window changed since the last frame
  if (haveScreen_ && !windowTooSmall()) last += renderer_.render(finalScreen(lastScreen_));
  giveTerminalBack(last);
  posix::disarmSignals();
  activeTerminal = nullptr;
  if (writeError_ != 0) {
    const std::string line =
        std::string("kartovenza: cannot write the screen: ") + std::strerror(writeError_) + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  }
}

int PosixTerminal::finish(const TextScreen& screen, int status) {
  if (!restored_) {
    lastScreen_ = screen;
    haveScreen_ = true;
  }
  restore();
  return writeError_ != 0 ? kExitOutputFailed : status;
}

// --- Output -----------------------------------------------------------------

void PosixTerminal::writeAll(std::string_view bytes) {
  if (writeError_ != 0) return;  // nothing more can be shown
  const int error = posix::writeFrame(output_, bytes);
  // Refused in the background (TOSTOP with SIGTTOU ignored): not a failure;
  // the screen is drawn whole once the foreground is back.
  if (error == EIO && held_ && !inForeground()) {
    letGo();
    return;
  }
  writeError_ = error;
}

void PosixTerminal::present(const TextScreen& screen) {
  if (&screen != &lastScreen_) lastScreen_ = screen;
  haveScreen_ = true;
  // Not drawn now is drawn whole once the terminal is back.
  if (!mayDraw()) return;
  // After a resize, the whole screen as soon as the gap allows.
  if (repaintPending_) {
    repaintForResize();  // which waits out the gap itself
    return;
  }
  std::string out;
  if (bellPending_) out += '\a';
  bellPending_ = false;
  if (!windowTooSmall()) {
    noticeShown_ = false;
    out += renderer_.render(screen);
  } else if (!noticeShown_) {
    out += renderer_.smallWindowNotice();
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

bool PosixTerminal::windowTooSmall() const { return kart::windowTooSmall(windowRows_, windowColumns_); }

void PosixTerminal::repaint() {
  renderer_.invalidate();
  noticeShown_ = false;
  repaintPending_ = false;
  if (haveScreen_) present(lastScreen_);
}

void PosixTerminal::repaintForResize() {
  const std::int64_t now = monotonicNanos();
  if (now < nextResizeRepaint_) {
    repaintPending_ = true;
    return;
  }
  nextResizeRepaint_ = now + kResizeRepaintGapNanos;
  repaint();
}

// --- Input and events ---------------------------------------------------------

void PosixTerminal::handleSignals() {
  posix::SignalEvents events = posix::takeSignalEvents(woken_);
  woken_ = false;
  if (events.suspend) {
    // Give the terminal back as at exit, then stop as SIGTSTP would have.
    giveTerminalBack();
    posix::stopAsSuspended();
    // Continued: a resize that came meanwhile comes along.
    events.resize = events.resize || posix::takeSignalEvents(true).resize;
    events.resumed = true;
  }
  // Held, the foreground changes hands only around a stop, which ends with
  // SIGCONT (a SIGTTOU or SIGTTIN stop too), or where a write or a read is
  // refused; there alone it is asked again.
  if (events.resumed) foregroundUnsure_ = true;
  if (held_ ? foregroundLost() : !inForeground()) {
    if (held_) letGo();
    return;
  }
  // Handed the terminal, or back from a stop (after which the shell may have
  // set its own modes and drawn over the screen): raw mode and every cell.
  if (!held_ || events.resumed) {
    takeTerminal();
  } else if (events.resize) {
    readWindowSize();
    repaintForResize();
  }
}

bool PosixTerminal::waitInBackground(std::optional<std::int64_t> deadlineNanos) {
  // Reading the terminal from the background stops the process (SIGTTIN),
  // as the shell expects of a job that wants its terminal, until fg
  // continues it; a read of no bytes takes nothing once in the foreground.
  char none = 0;
  [[maybe_unused]] const ssize_t ignored = ::read(terminal_, &none, 0);
  if (inForeground()) return true;
  // Not stopped (SIGTTIN ignored, an orphaned job, a system that lets an
  // empty read through): SIGCONT wakes this wait, and a look now and then
  // finds an fg that sent none. Pauses keep counting meanwhile.
  if (deadlineNanos && *deadlineNanos <= monotonicNanos()) return false;
  pollfd wake{posix::signalWakeFd(), POLLIN, 0};
  ::poll(&wake, 1,
         deadlineNanos ? millisecondsUntil(*deadlineNanos, kBackgroundLookMillis)
                       : static_cast<int>(kBackgroundLookMillis));
  return true;
}

InputEvent PosixTerminal::waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, DeviceInput& input) {
  // Keys from a file or a pipe go out as the wait asks for them; a pause
  // takes none, so the input is not even read during one.
  const bool piped = !inputIsTerminal_;
  std::string& bytes = input.bytes;
  for (;;) {
    handleSignals();
    // The output is gone: nothing more can be shown, so nothing is asked.
    if (writeError_ != 0) return InputEvent::EndOfInput;
    if (!held_) {
      if (!waitInBackground(deadlineNanos)) return InputEvent::Timeout;
      continue;
    }
    if (!typedAhead_.empty()) {
      bytes += typedAhead_;
      typedAhead_.clear();
      return InputEvent::Input;
    }
    bool readMore = !endOfInput_;
    if (piped) {
      switch (piped_.next(kind, deadlineNanos.has_value(), bytes)) {
        case PipedKeys::Next::Bytes: return InputEvent::Input;
        case PipedKeys::Next::EndOfInput: return InputEvent::EndOfInput;
        case PipedKeys::Next::ReadMore: break;
        case PipedKeys::Next::WaitForDeadline: readMore = false; break;
      }
    }
    // Once input has ended, a timed wait (a pause) still lasts its time,
    // so the keys already read are answered first; only a wait for a key
    // that can never come ends.
    if (endOfInput_ && !deadlineNanos) return InputEvent::EndOfInput;
    // What the answer hold kept goes out as keys once nothing followed it.
    const std::int64_t holdDeadline = answerHold_ ? answerHold_->deadline().value_or(-1) : -1;
    if (holdDeadline >= 0 && holdDeadline <= monotonicNanos()) {
      bytes += answerHold_->release();
      if (!bytes.empty()) return InputEvent::Input;
      continue;
    }
    if (repaintPending_) repaintForResize();
    if (deadlineNanos && *deadlineNanos <= monotonicNanos()) return InputEvent::Timeout;
    // poll() wakes at the first of the wait's deadline, a pending repaint's
    // and the answer hold's.
    std::optional<std::int64_t> wake = deadlineNanos;
    const auto sooner = [&wake](std::int64_t at) { wake = wake ? std::min(*wake, at) : at; };
    if (repaintPending_) sooner(nextResizeRepaint_);
    if (holdDeadline >= 0) sooner(holdDeadline);
    const int timeoutMillis = wake ? millisecondsUntil(*wake) : -1;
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
    woken_ = wakeFd >= 0 && (fds[1].revents & POLLIN) != 0;
    if (ready == 0 || fds[0].revents == 0) continue;  // the deadline, or a signal's wake-up
    char buffer[4096];
    const ssize_t n = ::read(input_, buffer, sizeof buffer);
    if (n > 0) {
      const std::string_view received(buffer, static_cast<std::size_t>(n));
      if (piped) {
        piped_.received(received);
        continue;
      }
      noteLateAnswer(received);
      const std::string keys = throughAnswerHold(received);
      if (keys.empty()) continue;  // all of it held, or an answer dropped
      bytes += keys;
      return InputEvent::Input;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Refused in the background (SIGTTIN ignored): not the end of the input.
    if (n < 0 && errno == EIO && inputIsTerminal_ && !inForeground()) {
      letGo();
      continue;
    }
    // End of file, a hung-up terminal (POLLHUP, EIO) or a closed descriptor:
    // from now on no more bytes are read.
    endOfInput_ = true;
    piped_.ended();
  }
}

}  // namespace kart
