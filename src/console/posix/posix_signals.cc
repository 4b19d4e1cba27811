// Handlers, the wake pipe, frame writes and the emergency restore of
// posix_signals.h. The state the handlers share lives at file scope, since
// signal dispositions belong to the whole process.
#include "console/posix/posix_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "console/terminal_query.h"

namespace kart::posix {
namespace {

// What each handled signal does. Every signal whose default action ends the
// process is here (or in the real-time range, added at run time); the rest
// (SIGCHLD, SIGURG, the stop signals but SIGTSTP) keep their defaults.
enum class Role {
  Ending,  // from outside: restore, then end as the signal
  Crash,   // the program's own fault: restore at once, then end as the signal
  Event,   // acted on at the next wait
};
struct HandledSignal {
  int number;
  Role role;
};
// clang-format off
constexpr HandledSignal kSignals[] = {
    {SIGHUP, Role::Ending},    {SIGINT, Role::Ending},    {SIGQUIT, Role::Ending},
    {SIGTERM, Role::Ending},   {SIGPIPE, Role::Ending},   {SIGALRM, Role::Ending},
    {SIGUSR1, Role::Ending},   {SIGUSR2, Role::Ending},   {SIGXCPU, Role::Ending},
    {SIGXFSZ, Role::Ending},   {SIGVTALRM, Role::Ending}, {SIGPROF, Role::Ending},
#ifdef __linux__
    // Linux ends the process on these; elsewhere SIGIO is discarded.
    {SIGIO, Role::Ending},     {SIGPWR, Role::Ending},    {SIGSTKFLT, Role::Ending},
#endif
#ifdef SIGEMT
    {SIGEMT, Role::Ending},
#endif
    {SIGSEGV, Role::Crash},    {SIGBUS, Role::Crash},     {SIGFPE, Role::Crash},
    {SIGILL, Role::Crash},     {SIGABRT, Role::Crash},    {SIGTRAP, Role::Crash},
    {SIGSYS, Role::Crash},
    {SIGWINCH, Role::Event},   {SIGTSTP, Role::Event},    {SIGCONT, Role::Event},
};
// clang-format on

template <typename Action>
void forEachHandledSignal(Action action) {
  for (const HandledSignal& s : kSignals) action(s.number, s.role);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  // Their numbers are known only at run time (the C library keeps a few).
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) action(sig, Role::Ending);
#endif
}

// How long an ending signal lets a stuck frame go on, and then the reset,
// and then the terminal's answer to the query, where one is still to come.
constexpr std::int64_t kFrameGraceNanos = 600'000'000;
constexpr std::int64_t kResetGraceNanos = 300'000'000;
constexpr std::int64_t kAnswerGraceNanos = 250'000'000;

volatile std::sig_atomic_t resizeRequested = 0;   // SIGWINCH
volatile std::sig_atomic_t suspendRequested = 0;  // SIGTSTP from outside
volatile std::sig_atomic_t continued = 0;         // SIGCONT
int wakeRead = -1;
int wakeWrite = -1;

// A frame is being written: an ending signal waits for it (pendingEnding).
volatile std::sig_atomic_t frameInProgress = 0;
volatile std::sig_atomic_t pendingEnding = 0;

volatile std::sig_atomic_t answerExpected = 0;

// What the emergency restore needs, set before it is armed.
volatile std::sig_atomic_t emergencyArmed = 0;
int emergencyOutput = -1;
int emergencyTerminal = -1;
int outputFlags = -1;  // the output's file status flags as found
bool emergencyHasTermios = false;
termios emergencyTermios{};
// The reset string, double-buffered: the program fills the buffer not in use
// and then switches, so a handler never sees a half-written string.
constexpr std::size_t kResetCapacity = 256;
char resetBuffers[2][kResetCapacity];
volatile std::sig_atomic_t resetLength[2] = {0, 0};
volatile std::sig_atomic_t resetCurrent = 0;

// The note an ending signal tells on standard error, and the status it then
// ends with, double-buffered as the reset is.
constexpr std::size_t kNoteCapacity = 1024;
char noteBuffers[2][kNoteCapacity];
volatile std::sig_atomic_t noteLength[2] = {0, 0};
volatile std::sig_atomic_t noteCurrent = 0;
volatile std::sig_atomic_t noteStatus = 0;

struct sigaction earlierActions[NSIG];
bool installed[NSIG] = {};

void wake() {
  if (wakeWrite >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t ignored = ::write(wakeWrite, &byte, 1);  // a full pipe is awake anyway
  }
}

void drainWakePipe() {
  char buffer[64];
  while (wakeRead >= 0 && ::read(wakeRead, buffer, sizeof buffer) > 0) {
  }
}

// Writes bytes to fd until done (0), a failure (its errno), or giveUpAt on
// the monotonic clock (ETIMEDOUT). Without a limit (-1), the wait is as long
// as the output needs, until an ending signal arrives and allows the frame
// its grace time. Safe in a handler.
int writeBytes(int fd, const char* data, std::size_t size, std::int64_t giveUpAt) {
  while (size > 0) {
    if (giveUpAt < 0 && pendingEnding != 0) giveUpAt = monotonicNanos() + kFrameGraceNanos;
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return n == 0 ? EIO : errno;
    // A descriptor left non-blocking, or made so by an ending signal.
    int timeoutMillis = -1;
    if (giveUpAt >= 0) {
      const std::int64_t left = giveUpAt - monotonicNanos();
      if (left <= 0) return ETIMEDOUT;
      timeoutMillis = static_cast<int>((left + 999'999) / 1'000'000);
    }
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeRead, POLLIN, 0}};
    // The wake-up is only for this wait: the event flags stay for the next.
    if (::poll(fds, 2, timeoutMillis) > 0 && (fds[1].revents & POLLIN) != 0) drainWakePipe();
  }
  return 0;
}

// Reads input off until the answer to the query has ended, or the deadline.
// Safe in a handler.
void dropAnswer(int fd, std::int64_t deadline) {
  AnswerEnd end;
  char buffer[256];
  for (;;) {
    const std::int64_t left = deadline - monotonicNanos();
    if (left <= 0) return;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>((left + 999'999) / 1'000'000));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0 || (ready.revents & POLLIN) == 0) return;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (end.endsWith(buffer[i])) return;
    }
  }
}

void emergencyRestore() {
  if (!emergencyArmed) return;
  emergencyArmed = 0;
  std::atomic_signal_fence(std::memory_order_acquire);
  // In the background the terminal is the shell's, whatever it shows.
  if (!inForeground(emergencyTerminal)) return;
  // A stuck output must not hold the ending: the reset gets a short while.
  if (outputFlags != -1) ::fcntl(emergencyOutput, F_SETFL, outputFlags | O_NONBLOCK);
  const int current = resetCurrent;
  writeBytes(emergencyOutput, resetBuffers[current], static_cast<std::size_t>(resetLength[current]),
             monotonicNanos() + kResetGraceNanos);
  if (outputFlags != -1) ::fcntl(emergencyOutput, F_SETFL, outputFlags);
  if (answerExpected && emergencyHasTermios) dropAnswer(emergencyTerminal, monotonicNanos() + kAnswerGraceNanos);
  // Now, not after the output drains (which may be never); typed-ahead keys
  // are dropped so that they do not reach the shell. After a hang-up this
  // fails, and nothing is left to restore.
  if (emergencyHasTermios) {
    ::tcflush(emergencyTerminal, TCIFLUSH);
    ::tcsetattr(emergencyTerminal, TCSANOW, &emergencyTermios);
  }
}

// Writes the published note, if any, to standard error, giving a stuck one
// the reset's grace time; a terminal the game is in the background of is left
// alone. Then ends the process with the note's status when asked to.
void tellPublishedNote(bool thenEnd) {
  const int current = noteCurrent;
  if (noteLength[current] == 0) return;
  if (::isatty(STDERR_FILENO) == 0 || inForeground(STDERR_FILENO)) {
    const int flags = ::fcntl(STDERR_FILENO, F_GETFL);
    if (flags != -1) ::fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK);
    writeBytes(STDERR_FILENO, noteBuffers[current], static_cast<std::size_t>(noteLength[current]),
               monotonicNanos() + kResetGraceNanos);
    if (flags != -1) ::fcntl(STDERR_FILENO, F_SETFL, flags);
  }
  if (thenEnd) ::_exit(noteStatus);
}

void putEarlierAction(int sig) {
  ::sigaction(sig, &earlierActions[sig], nullptr);
  installed[sig] = false;
}

// Outside a handler: restore, then end as the signal would have.
[[noreturn]] void endAsSignal(int sig) {
  emergencyRestore();
  tellPublishedNote(true);
  putEarlierAction(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);  // the earlier disposition did not end the process
}

bool isFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void onCrash(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  emergencyRestore();
  tellPublishedNote(false);
  putEarlierAction(sig);
  // A fault strikes again by itself when the handler returns; anything sent
  // (kill, raise, abort) is sent again, so that the exit status shows it.
  if (!(isFault(sig) && info != nullptr && info->si_code > 0)) ::raise(sig);
  errno = savedErrno;
}

void onEndingSignal(int sig, siginfo_t*, void*) {
  const int savedErrno = errno;
  if (frameInProgress) {
    // The frame goes on, without blocking any more (the handler's return
    // breaks off a blocked write: no SA_RESTART); writeFrame ends it.
    pendingEnding = sig;
    if (outputFlags != -1) ::fcntl(emergencyOutput, F_SETFL, outputFlags | O_NONBLOCK);
    wake();
    errno = savedErrno;
    return;
  }
  emergencyRestore();
  tellPublishedNote(true);
  putEarlierAction(sig);
  ::raise(sig);  // delivered as the handler returns, with the earlier action
  errno = savedErrno;
}

void onEventSignal(int sig) {
  const int savedErrno = errno;
  switch (sig) {
    case SIGWINCH: resizeRequested = 1; break;
    case SIGTSTP: suspendRequested = 1; break;
    case SIGCONT: continued = 1; break;
    default: break;
  }
  wake();
  errno = savedErrno;
}

bool isIgnored(int sig) {
  struct sigaction current {};
  ::sigaction(sig, nullptr, &current);
  return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
}

void install(int sig, Role role) {
  // A signal the parent chose to ignore (nohup, a background job's SIGINT)
  // stays ignored; crashes are always caught, and a resize or a continue
  // always matters.
  const bool keepIgnored = role == Role::Ending || sig == SIGTSTP;
  if (keepIgnored && isIgnored(sig)) return;
  struct sigaction action {};
  sigfillset(&action.sa_mask);
  switch (role) {
    case Role::Ending:
      action.sa_sigaction = onEndingSignal;
      action.sa_flags = SA_SIGINFO;
      break;
    case Role::Crash:
      action.sa_sigaction = onCrash;
      action.sa_flags = SA_SIGINFO;
      break;
    case Role::Event:
      action.sa_handler = onEventSignal;
      action.sa_flags = SA_RESTART;
      break;
  }
  if (::sigaction(sig, &action, &earlierActions[sig]) == 0) installed[sig] = true;
}

}  // namespace

std::int64_t monotonicNanos() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool inForeground(int terminal) {
  if (terminal < 0) return true;
  const pid_t foreground = ::tcgetpgrp(terminal);
  return foreground == -1 || foreground == ::getpgrp();
}

void armSignals(int output, int terminal) {
  emergencyArmed = 0;
  emergencyOutput = output;
  emergencyTerminal = terminal;
  outputFlags = ::fcntl(output, F_GETFL);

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
  resizeRequested = 0;
  suspendRequested = 0;
  continued = 0;
  frameInProgress = 0;
  pendingEnding = 0;
  forEachHandledSignal(install);
}

void disarmSignals() {
  emergencyArmed = 0;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (installed[sig]) putEarlierAction(sig);
  }
  if (wakeRead >= 0) ::close(wakeRead);
  if (wakeWrite >= 0) ::close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

void holdTerminal(const termios* saved) {
  emergencyArmed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  emergencyHasTermios = saved != nullptr;
  if (saved != nullptr) emergencyTermios = *saved;
  std::atomic_signal_fence(std::memory_order_release);
  emergencyArmed = 1;
}

void releaseTerminal() { emergencyArmed = 0; }

void publishEmergencyReset(std::string_view reset) {
  const int next = 1 - resetCurrent;
  const std::size_t length = std::min(reset.size(), kResetCapacity);
  std::memcpy(resetBuffers[next], reset.data(), length);
  resetLength[next] = static_cast<std::sig_atomic_t>(length);
  std::atomic_signal_fence(std::memory_order_release);
  resetCurrent = next;
}

void expectAnswer(bool expected) { answerExpected = expected ? 1 : 0; }

void publishEndingNote(std::string_view note, int status) {
  const int next = 1 - noteCurrent;
  const std::size_t length = std::min(note.size(), kNoteCapacity);
  std::memcpy(noteBuffers[next], note.data(), length);
  noteLength[next] = static_cast<std::sig_atomic_t>(length);
  noteStatus = status;
  std::atomic_signal_fence(std::memory_order_release);
  noteCurrent = next;
}

int signalWakeFd() { return wakeRead; }

SignalEvents takeSignalEvents(bool woken) {
  if (woken) drainWakePipe();
  SignalEvents events;
  auto take = [](volatile std::sig_atomic_t& flag) {
    const bool was = flag != 0;
    flag = 0;
    return was;
  };
  events.resize = take(resizeRequested);
  events.suspend = take(suspendRequested);
  events.resumed = take(continued);
  return events;
}

int writeFrame(int fd, std::string_view bytes) {
  frameInProgress = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const int error = writeBytes(fd, bytes.data(), bytes.size(), -1);
  frameInProgress = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (const int sig = pendingEnding; sig != 0) endAsSignal(sig);
  return error;
}

void stopAsSuspended() {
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
}

}  // namespace kart::posix
