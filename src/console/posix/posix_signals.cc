// Handlers, the wake pipe and the emergency restore of posix_signals.h. The
// state the handlers share lives at file scope, since signal dispositions
// belong to the whole process.
#include "console/posix/posix_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kart::posix {
namespace {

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

}  // namespace

void armSignals(int input, int output, const termios* saved) {
  emergencyInput = input;
  emergencyOutput = output;
  emergencyHasTermios = saved != nullptr;
  if (saved != nullptr) emergencyTermios = *saved;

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
  emergencyArmed = 1;
  installHandlers();
}

void disarmSignals() {
  emergencyArmed = 0;
  uninstallHandlers();
  if (wakeRead >= 0) ::close(wakeRead);
  if (wakeWrite >= 0) ::close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

void publishEmergencyReset(std::string_view reset) {
  const int next = 1 - resetCurrent;
  const std::size_t length = std::min(reset.size(), kResetCapacity);
  std::memcpy(resetBuffers[next], reset.data(), length);
  resetLength[next] = static_cast<std::sig_atomic_t>(length);
  std::atomic_signal_fence(std::memory_order_release);
  resetCurrent = next;
}

int signalWakeFd() { return wakeRead; }

SignalEvents takeSignalEvents() {
  drainWakePipe();
  SignalEvents events;
  auto take = [](volatile std::sig_atomic_t& flag) {
    const bool was = flag != 0;
    flag = 0;
    return was;
  };
  events.interrupt = take(interruptRequested);
  events.resize = take(resizeRequested);
  events.suspend = take(suspendRequested);
  events.resumed = take(continued);
  return events;
}

void writeWithSignalsHeld(int fd, std::string_view bytes) {
  sigset_t asynchronous;
  sigset_t before;
  sigemptyset(&asynchronous);
  for (int sig : kEndingSignals) sigaddset(&asynchronous, sig);
  for (int sig : kEventSignals) sigaddset(&asynchronous, sig);
  ::sigprocmask(SIG_BLOCK, &asynchronous, &before);
  writeFully(fd, bytes.data(), bytes.size());
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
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
