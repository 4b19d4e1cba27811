// The pseudo-terminal child: forkpty, a shared page for the exec time, and
// reads with deadlines.
#include "support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace kart::bench {
namespace {

// Starts a program on a pseudo-terminal and drives it from the master side. The constructor forks,
// and the child leaves its exec time in a shared page. Output passes through readOnce, which feeds
// the screen, counts bytes and answers the attributes query; readUntil, readFor and waitExit loop
// over it with deadlines on the monotonic clock. Two endings are tracked apart: ended_ for the
// output and status_ for the reaped process.
int statusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

std::int64_t monotonicNanos() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

PtyChild::PtyChild(const std::vector<std::string>& argv, const std::string& term, std::string_view answer)
    : answer_(answer) {
  // access and execv both take argv[0] as a path and do not search PATH. Checking before the fork
  // turns a bad path into an exception; afterwards it would show only as exit status 127.
  if (argv.empty() || ::access(argv[0].c_str(), X_OK) != 0) {
    throw std::runtime_error("cannot run " + (argv.empty() ? std::string("(nothing)") : argv[0]));
  }
  // The mapping must be shared: a private page would be copied at the fork, and the parent would
  // never see the child's stamp.
  void* page = ::mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) throw std::runtime_error("no shared page for the exec time");
  execStamp_ = static_cast<std::int64_t*>(page);
  *execStamp_ = 0;

  // Everything the child needs is prepared here: after fork only
  // async-signal-safe calls.
  std::vector<char*> args;
  // These pointers borrow the strings of argv, which stay alive until the constructor returns;
  // execv does not write through them.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::setenv("TERM", term.c_str(), 1);
  ::unsetenv("COLORTERM");

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // An ignored signal stays ignored across exec, so the defaults are restored for the program to
    // start with.
    for (int sig : {SIGINT, SIGTSTP, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE}) ::signal(sig, SIG_DFL);
    *execStamp_ = monotonicNanos();
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);  // later children must not hold this one open
}

PtyChild::~PtyChild() {
  // Once status_ is set the pid has been reaped and may belong to another process, so it must not
  // be signalled again.
  if (!status_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
  }
  if (master_ >= 0) ::close(master_);
  ::munmap(execStamp_, sizeof(std::int64_t));
}

bool PtyChild::readOnce(std::int64_t deadline) {
  if (ended_) return false;
  const std::int64_t left = deadline - monotonicNanos();
  if (left <= 0) return false;
  pollfd fd{master_, POLLIN, 0};
  // Rounded up to whole milliseconds: 2,300,000 ns left gives 3. Rounding down would turn the last
  // fraction into a timeout of 0 and give up before the deadline.
  const int timeout = static_cast<int>(std::min<std::int64_t>((left + 999'999) / 1'000'000, INT_MAX));
  const int ready = ::poll(&fd, 1, timeout);
  // True without any bytes makes the caller try again; the next call checks the deadline anew.
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return false;
  char buffer[16384];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) {
    bytes_ += static_cast<std::uint64_t>(n);
    const std::string_view received(buffer, static_cast<std::size_t>(n));
    screen_.feed(received);
    // CSI c, the primary device attributes, which every terminal answers.
    tail_ += received;
    if (!answer_.empty() && tail_.find("\x1b[c") != std::string::npos) {
      send(answer_);
      tail_.clear();
    }
    // The query is three bytes long, so two kept bytes are enough to join one split across reads,
    // such as "\x1b[" and then "c".
    if (tail_.size() > 2) tail_.erase(0, tail_.size() - 2);
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  ended_ = true;  // EIO: every copy of the other side is closed
  return false;
}

std::optional<std::int64_t> PtyChild::readUntil(const std::function<bool()>& done, std::int64_t timeoutNanos) {
  const std::int64_t deadline = monotonicNanos() + timeoutNanos;
  // A condition that already holds returns the present time without reading.
  if (done()) return monotonicNanos();
  while (readOnce(deadline)) {
    // Taken before done() runs, so that the cost of checking the screen does not count towards the
    // arrival time.
    const std::int64_t arrived = monotonicNanos();
    if (done()) return arrived;
  }
  return std::nullopt;
}

void PtyChild::readFor(std::int64_t nanos) {
  const std::int64_t deadline = monotonicNanos() + nanos;
  while (monotonicNanos() < deadline) {
    // A false result alone does not stop the loop, since the deadline is tested above; only the
    // end of output returns early.
    if (!readOnce(deadline) && ended_) return;
  }
}

void PtyChild::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyChild::resize(unsigned short rows, unsigned short columns) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  ::ioctl(master_, TIOCSWINSZ, &size);
}

std::optional<int> PtyChild::waitExit(std::int64_t timeoutNanos) {
  // A child can be reaped only once, so later calls return the stored status.
  if (status_) return status_;
  const std::int64_t deadline = monotonicNanos() + timeoutNanos;
  for (;;) {
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = statusOf(raw);
      return status_;
    }
    // Tested after waitpid, so even a timeout of 0 asks once whether the child has ended.
    if (monotonicNanos() >= deadline) return std::nullopt;
    // Read what it writes on its way out, so that it never blocks on a full pty.
    if (ended_) {
      ::usleep(1000);
    } else {
      // Reads in slices of at most 5 ms, so that waitpid is asked again soon after the child ends;
      // with 2 ms left the slice is about 2 ms.
      readFor(std::min<std::int64_t>(5'000'000, deadline - monotonicNanos()));
    }
  }
}

bool PtyChild::rowHas(int row, std::string_view text) const {
  return screen_.rowText(row).find(text) != std::string::npos;
}

}  // namespace kart::bench
