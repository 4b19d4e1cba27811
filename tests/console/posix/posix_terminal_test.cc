// PosixTerminal on a real pseudo-terminal: raw mode while running, the exact
// termios back afterwards on every way out (restore, fatal signals, suspend),
// waits that end at their deadline without using the processor, hang-ups,
// resizes and piped input. The ways out that end or stop the process run in
// a child process; the test plays the shell.
#include "console/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "console/console.h"
#include "support/scratch_folder.h"
#include "support/vt_interpreter.h"

namespace kart {
namespace {

using namespace std::chrono_literals;

bool sameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

bool isRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 && (t.c_iflag & (IXON | ICRNL | ISTRIP)) == 0 &&
         (t.c_oflag & OPOST) == 0 && (t.c_cflag & CSIZE) == CS8 && t.c_cc[VMIN] == 1 && t.c_cc[VTIME] == 0;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TextScreen greetingScreen() {
  TextScreen screen;
  screen.moveCursor(3, 5);
  screen.setColors(Color::Green, Color::Black);
  screen.printText("Bem-vindo", true);
  return screen;
}

// A screen whose every cell holds the same letter.
TextScreen filledScreen(char letter) {
  TextScreen screen;
  for (int row = 1; row <= kRows; ++row) {
    screen.moveCursor(row, 1);
    screen.printText(Text(kColumns, letter), false);
  }
  screen.moveCursor(1, 1);
  return screen;
}

// Under AddressSanitizer a real or sent SIGSEGV ends through the sanitizer's
// own report, which exits with a status instead of the signal.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerReportsFaults = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerReportsFaults = true;
#else
constexpr bool kSanitizerReportsFaults = false;
#endif
#else
constexpr bool kSanitizerReportsFaults = false;
#endif

bool endedBySignal(int status, int sig) {
  if (kSanitizerReportsFaults && sig == SIGSEGV && WIFEXITED(status)) return WEXITSTATUS(status) != 0;
  return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

// Output with its window erases left out: what a terminal without background
// colour erase would show is then exactly what was written cell by cell.
std::string withoutErase(std::string out) {
  for (std::size_t at; (at = out.find("\x1b[2J")) != std::string::npos;) out.erase(at, 4);
  return out;
}

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // A distinctive cooked state, to see that it comes back exactly.
    termios t{};
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    t.c_cc[VERASE] = 0x08;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &t), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  // Everything the terminal wrote so far, waiting up to `patience` for more.
  std::string drain(std::chrono::milliseconds patience = 100ms) {
    std::string out;
    char buffer[8192];
    pollfd fd{master_, POLLIN, 0};
    while (poll(&fd, 1, static_cast<int>(patience.count())) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
      patience = 20ms;
    }
    return out;
  }

  // Reads until the output contains `text` or a second passes.
  std::string readUntil(std::string_view text) {
    std::string out;
    for (int i = 0; i < 50 && out.find(text) == std::string::npos; ++i) out += drain(20ms);
    return out;
  }

  termios current() {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  // Runs `body` in a child in its own process group on the pseudo-terminal
  // (so that it can be stopped), with no core files.
  template <typename Body>
  pid_t spawn(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      // Whatever the test runner ignores, the child gets the usual signals.
      for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) signal(sig, SIG_DFL);
      }
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      close(master_);
      body();
      _exit(0);
    }
    return pid;
  }

  // waitpid with a time limit, so that a child that never stops or ends
  // fails the test instead of hanging it.
  static int waitFor(pid_t child, int options = 0) {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      const pid_t done = waitpid(child, &status, options | WNOHANG);
      if (done == child) return status;
      std::this_thread::sleep_for(10ms);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "child " << child << " did not finish";
    return -1;
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

// A child that draws a screen and then waits for keys: "q" ends it normally.
void runUntilQuit() {
  PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, Renderer());
  TextScreen screen = greetingScreen();
  for (;;) {
    terminal.present(screen);
    DeviceInput input;
    std::string& bytes = input.bytes;
    const InputEvent event = terminal.waitInput(WaitKind::LineInput, std::nullopt, input);
    if (event == InputEvent::EndOfInput || bytes.find('q') != std::string::npos) break;
  }
  terminal.restore();
}

// A child that draws two whole screens in turn, as fast as the terminal
// takes them.
[[noreturn]] void drawTwoScreensForever() {
  PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, Renderer());
  const TextScreen a = filledScreen('a');
  const TextScreen b = filledScreen('b');
  for (;;) {
    terminal.present(a);
    terminal.present(b);
  }
}

TEST_F(PseudoTerminal, RawWhileActiveAndTheExactTermiosBackAfterRestore) {
  std::string out;
  {
    PosixTerminal terminal(slave_, slave_, Renderer());
    EXPECT_TRUE(isRaw(current()));
    terminal.present(greetingScreen());
    out = drain();
    terminal.restore();
    EXPECT_TRUE(sameTermios(current(), before_));
    out += drain();
    terminal.restore();  // a second time changes nothing and writes nothing
    EXPECT_EQ(drain(20ms), "");
  }
  EXPECT_TRUE(sameTermios(current(), before_));

  EXPECT_EQ(out.rfind("\x1b[?7l\x1b[?2004h\x1b=", 0), 0u);  // set-up first
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);  // no alternate screen
  const std::size_t reset = out.rfind("\x1b[0m");
  ASSERT_NE(reset, std::string::npos);
  const std::string tail = out.substr(reset);
  for (const char* part : {"\x1b[0 q", "\x1b>", "\x1b[?2004l", "\x1b[?7h", "\x1b[?25h", "\x1b[4H"}) {
    EXPECT_NE(tail.find(part), std::string::npos) << ::testing::PrintToString(std::string(part));
  }
  // The last screen stays on display.
  testing::VtInterpreter vt(25, 80);
  vt.feed(out);
  EXPECT_EQ(vt.rowText(3), "    Bem-vindo");
  EXPECT_TRUE(vt.cursorVisible());
  EXPECT_EQ(vt.cursorRow(), 4);
}

// The Linux console's application keypad would send / * - as F2-F4: its
// keypad is left in numeric mode, where it types what it shows.
TEST_F(PseudoTerminal, TheLinuxConsoleKeepsItsNumericKeypad) {
  {
    PosixTerminal terminal(slave_, slave_, Renderer(ColorMode::Standard16, CursorStyle::LinuxConsole));
    terminal.present(greetingScreen());
    terminal.restore();
  }
  const std::string out = drain();
  EXPECT_NE(out.find("Bem-vindo"), std::string::npos);
  EXPECT_EQ(out.find("\x1b="), std::string::npos);
  EXPECT_EQ(out.find("\x1b>"), std::string::npos);
}

TEST_F(PseudoTerminal, KeysArriveAsBytesAndWaitsEndAtTheDeadlineWithoutSpinning) {
  PosixTerminal terminal(slave_, slave_, Renderer());
  PosixMonotonicClock clock;
  DeviceInput input;
  std::string& bytes = input.bytes;

  // Ctrl+C, Ctrl+Z, Ctrl+S and Enter are bytes, not signals or line endings.
  ASSERT_EQ(write(master_, "a\x03\x1a\x13\r", 5), 5);
  ASSERT_EQ(terminal.waitInput(WaitKind::LineInput, std::nullopt, input), InputEvent::Input);
  EXPECT_EQ(bytes, "a\x03\x1a\x13\r");

  const std::int64_t start = clock.nowNanos();
  const double cpuBefore = cpuSeconds();
  bytes.clear();
  EXPECT_EQ(terminal.waitInput(WaitKind::Pause, start + 150'000'000, input), InputEvent::Timeout);
  const std::int64_t waited = clock.nowNanos() - start;
  EXPECT_GE(waited, 150'000'000);
  EXPECT_LT(waited, 1'000'000'000);
  EXPECT_LT(cpuSeconds() - cpuBefore, 0.05);
  EXPECT_EQ(bytes, "");
  // A deadline already past returns at once.
  EXPECT_EQ(terminal.waitInput(WaitKind::Pause, start, input), InputEvent::Timeout);
}

TEST_F(PseudoTerminal, HangUpEndsInputForGood) {
  PosixTerminal terminal(slave_, slave_, Renderer());
  drain();
  close(master_);
  master_ = -1;
  DeviceInput input;
  EXPECT_EQ(terminal.waitInput(WaitKind::LineInput, std::nullopt, input), InputEvent::EndOfInput);
  EXPECT_EQ(terminal.waitInput(WaitKind::LineInput, std::nullopt, input), InputEvent::EndOfInput);
}

TEST_F(PseudoTerminal, SmallWindowShowsANoticeThenTheExactScreenKeepingTheDeadline) {
  PosixTerminal terminal(slave_, slave_, Renderer());
  PosixMonotonicClock clock;
  const TextScreen screen = greetingScreen();
  terminal.present(screen);
  drain();

  winsize small{};
  small.ws_row = 10;
  small.ws_col = 40;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &small), 0);
  raise(SIGWINCH);  // the kernel sends it only to the terminal's own foreground group
  DeviceInput input;
  const std::int64_t deadline = clock.nowNanos() + 60'000'000;
  EXPECT_EQ(terminal.waitInput(WaitKind::Pause, deadline, input), InputEvent::Timeout);
  EXPECT_GE(clock.nowNanos(), deadline);
  testing::VtInterpreter narrow(10, 40);
  narrow.feed(withoutErase(drain()));
  EXPECT_EQ(narrow.rowText(1), "Aumente a janela para pelo menos 80");
  EXPECT_EQ(narrow.rowText(2), "colunas e 25 linhas.");
  EXPECT_EQ(narrow.rowText(3), "Agora ela tem 40 colunas e 10 linhas.");
  EXPECT_EQ(narrow.rowText(4), "");
  EXPECT_EQ(narrow.cell(10, 40).background, testing::VtColor::ansi(0));
  EXPECT_FALSE(narrow.cursorVisible());

  // Presenting while small changes nothing on the display.
  terminal.present(screen);
  EXPECT_EQ(drain(20ms), "");

  winsize large{};
  large.ws_row = 30;
  large.ws_col = 100;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &large), 0);
  raise(SIGWINCH);
  EXPECT_EQ(terminal.waitInput(WaitKind::Pause, clock.nowNanos() + 20'000'000, input), InputEvent::Timeout);
  testing::VtInterpreter wide(30, 100);
  wide.feed(withoutErase(drain()));
  EXPECT_EQ(wide.rowText(3), "    Bem-vindo");
  EXPECT_EQ(wide.rowText(1), "");
  EXPECT_EQ(wide.cell(3, 5).foreground, testing::VtColor::ansi(2));
  // Beyond the 80x25 screen the window is black, cell by cell.
  for (const auto& [row, column] : {std::pair{1, 81}, std::pair{25, 100}, std::pair{26, 1}, std::pair{30, 100}}) {
    EXPECT_EQ(wide.cell(row, column).background, testing::VtColor::ansi(0)) << row << "," << column;
  }
}

// The notice on both kinds of erase: where it paints black only the words are
// written, elsewhere every cell of the window; black either way.
TEST_F(PseudoTerminal, SmallWindowNoticeIsBlackOnEitherErase) {
  for (const EraseFill erase : {EraseFill::CurrentBackground, EraseFill::DefaultBackground}) {
    const bool bce = erase == EraseFill::CurrentBackground;
    SCOPED_TRACE(bce ? "bce" : "no bce");
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    PosixTerminal terminal(slave_, slave_, Renderer(ColorMode::Standard16, CursorStyle::Decscusr, erase));
    terminal.present(greetingScreen());
    drain();
    size.ws_row = 10;
    size.ws_col = 40;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    raise(SIGWINCH);
    DeviceInput input;
    PosixMonotonicClock clock;
    terminal.waitInput(WaitKind::Pause, clock.nowNanos() + 20'000'000, input);
    const std::string notice = drain();
    testing::VtInterpreter vt(10, 40);
    vt.feed("\x1b[0;33;41m\x1b[2J");  // what was there: not black
    vt.feed(bce ? notice : withoutErase(notice));
    EXPECT_EQ(vt.rowText(1), "Aumente a janela para pelo menos 80");
    EXPECT_EQ(vt.rowText(3), "Agora ela tem 40 colunas e 10 linhas.");
    for (int row = 1; row <= 10; ++row) {
      for (int column = 1; column <= 40; ++column) {
        ASSERT_EQ(vt.cell(row, column).background, testing::VtColor::ansi(0)) << row << "," << column;
      }
    }
    const auto blanks = std::count(notice.begin(), notice.end(), ' ');
    if (bce) {
      EXPECT_LT(blanks, 20);  // the spaces between the words
    } else {
      EXPECT_GT(blanks, 10 * 40 - 100);
    }
    terminal.restore();
    drain();
  }
}

// However large the window, at start or in the middle of a game, what a
// frame writes and what the process holds stay where they are at 80x25: the
// notice of a window too small in one direction and huge in the other, and
// the black beyond the screen where an erase leaves the terminal's own
// background, are bounded. The screen is right once the window is 80x25 again.
TEST_F(PseudoTerminal, AWindowOfAnySizeCostsWhat80x25Costs) {
  struct Size {
    unsigned short rows, columns;
  };
  constexpr Size kHuge[] = {{65535, 65535}, {65535, 24}, {24, 65535}, {79, 65535}, {65535, 79}};
  // The screen once, the window's black up to its bound, and the moves.
  constexpr std::size_t kFrameBound = 4000 + 2 * kBlackRowsBound * kBlackColumnsBound;
  // Set in the child on its side of the pseudo-terminal; a failure ends it.
  const auto setSize = [](Size size) {
    winsize w{};
    w.ws_row = size.rows;
    w.ws_col = size.columns;
    if (ioctl(STDIN_FILENO, TIOCSWINSZ, &w) != 0) _exit(2);
  };
  // The same steps in windows of the screen's own size and one row taller,
  // so that every step repaints as it does in the huge windows.
  constexpr Size kScreenSized[] = {{26, 80}, {25, 80}, {26, 80}, {25, 80}, {26, 80}};
  // The growth of the peak resident size over the run, in KiB.
  std::map<EraseFill, long> screenSizedGrowth;
  for (const EraseFill erase : {EraseFill::CurrentBackground, EraseFill::DefaultBackground}) {
    SCOPED_TRACE(erase == EraseFill::CurrentBackground ? "bce" : "no bce");
    for (const int run : {0, 1, 2}) {
      const bool huge = run > 0, atStart = run == 1;
      SCOPED_TRACE(!huge ? "the screen's size" : atStart ? "at start" : "in the game");
      int growthPipe[2];
      ASSERT_EQ(pipe(growthPipe), 0);
      // In a child, so that its peak resident size is this case's own.
      const pid_t child = spawn([&] {
        const Size first = atStart ? kHuge[0] : Size{25, 80};
        setSize(first);
        PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, Renderer(ColorMode::Standard16, CursorStyle::Decscusr, erase));
        PosixMonotonicClock clock;
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        terminal.present(greetingScreen());
        for (const Size size : huge ? kHuge : kScreenSized) {
          setSize(size);
          raise(SIGWINCH);
          DeviceInput input;
          terminal.waitInput(WaitKind::Pause, clock.nowNanos() + 20'000'000, input);
          terminal.present(greetingScreen());
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        setSize({25, 80});
        raise(SIGWINCH);
        DeviceInput input;
        terminal.waitInput(WaitKind::Pause, clock.nowNanos() + 20'000'000, input);
        const long growth = after.ru_maxrss - before.ru_maxrss;
        if (write(growthPipe[1], &growth, sizeof growth) != sizeof growth) _exit(3);
        _exit(0);
      });
      close(growthPipe[1]);
      ASSERT_GT(child, 0);
      std::string all;
      int status = -1;
      for (int i = 0; i < 500; ++i) {
        all += drain(3ms);
        if (waitpid(child, &status, WNOHANG) == child) break;
      }
      all += drain(20ms);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      ASSERT_EQ(WEXITSTATUS(status), 0) << "2: the window's size could not be set";
      long growth = 0;
      ASSERT_EQ(read(growthPipe[0], &growth, sizeof growth), static_cast<ssize_t>(sizeof growth));
      close(growthPipe[0]);
      // AddressSanitizer's quarantine keeps what is freed: the peak means
      // something only without it.
      if (!huge) {
        screenSizedGrowth[erase] = growth;
      } else if (!kSanitizerReportsFaults) {
        EXPECT_LT(growth - screenSizedGrowth[erase], 512) << "KiB beyond the screen-sized run's " << screenSizedGrowth[erase];
      }
      // Every frame after a resize starts by erasing the window.
      for (std::size_t at = 0, next; at < all.size(); at = next) {
        next = std::min(all.find("\x1b[2J", at + 1), all.size());
        EXPECT_LE(next - at, kFrameBound) << "the frame at byte " << at;
      }
      EXPECT_LE(all.size(), (std::size(kHuge) + 3) * kFrameBound);
      // The last repaint, at 80x25, shows the screen whole.
      const std::size_t last = all.rfind("\x1b[2J");
      ASSERT_NE(last, std::string::npos);
      testing::VtInterpreter vt(25, 80);
      vt.feed(all.substr(last));
      EXPECT_EQ(vt.rowText(3), "    Bem-vindo");
      EXPECT_EQ(vt.cell(3, 5).foreground, testing::VtColor::ansi(2));
    }
  }
}

// Resizes however frequent cost at most one repaint in the gap, and the
// last size's comes at its end.
TEST_F(PseudoTerminal, ResizesInQuickSuccessionRepaintOncePerGap) {
  PosixTerminal terminal(slave_, slave_, Renderer());
  PosixMonotonicClock clock;
  terminal.present(greetingScreen());
  drain();
  const std::int64_t start = clock.nowNanos();
  constexpr int kResizes = 100;
  std::string out;
  for (int i = 0; i < kResizes; ++i) {
    winsize size{};
    size.ws_row = i % 2 == 0 ? 30 : 25;
    size.ws_col = i % 2 == 0 ? 100 : 80;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    raise(SIGWINCH);
    DeviceInput input;
    terminal.waitInput(WaitKind::Pause, clock.nowNanos() + 1'000'000, input);
    terminal.present(greetingScreen());
    // What is there already, so that no write waits for the reader.
    char buffer[65536];
    for (pollfd fd{master_, POLLIN, 0}; poll(&fd, 1, 0) > 0;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  DeviceInput input;
  terminal.waitInput(WaitKind::Pause, clock.nowNanos() + 2 * PosixTerminal::kResizeRepaintGapNanos, input);
  const std::int64_t lasted = clock.nowNanos() - start;
  out += drain();
  std::size_t repaints = 0;
  for (std::size_t at = out.find("\x1b[2J"); at != std::string::npos; at = out.find("\x1b[2J", at + 1)) ++repaints;
  EXPECT_GE(repaints, 2u);
  EXPECT_LE(repaints, static_cast<std::size_t>(lasted / PosixTerminal::kResizeRepaintGapNanos + 2));
  EXPECT_LT(repaints, static_cast<std::size_t>(kResizes / 2));
  testing::VtInterpreter vt(25, 80);
  vt.feed(out.substr(out.rfind("\x1b[2J")));
  EXPECT_EQ(vt.rowText(3), "    Bem-vindo");
  terminal.restore();
}

// A window smaller than the screen is asked once, at start, to grow to at
// least 80x25 (xterm's window operation 8); a large enough one is not.
TEST_F(PseudoTerminal, ASmallWindowIsAskedOnceToGrow) {
  struct Case {
    unsigned short rows, columns;
    const char* request;  // nullptr: none
  };
  for (const Case c : {Case{24, 80, "\x1b[8;25;80t"}, Case{30, 70, "\x1b[8;30;80t"}, Case{25, 80, nullptr},
                       Case{40, 120, nullptr}}) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    winsize size{};
    size.ws_row = c.rows;
    size.ws_col = c.columns;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    std::string out;
    {
      PosixTerminal terminal(slave_, slave_, Renderer());
      out = drain();
      terminal.present(greetingScreen());
      raise(SIGWINCH);  // a resize later asks nothing more
      DeviceInput input;
      PosixMonotonicClock clock;
      terminal.waitInput(WaitKind::Pause, clock.nowNanos() + 20'000'000, input);
      terminal.restore();
    }
    const std::string later = drain();
    const std::regex request("\x1b\\[8;[0-9]+;[0-9]+t");
    if (c.request != nullptr) {
      EXPECT_NE(out.find(c.request), std::string::npos) << ::testing::PrintToString(out);
    } else {
      EXPECT_FALSE(std::regex_search(out, request)) << ::testing::PrintToString(out);
    }
    EXPECT_FALSE(std::regex_search(later, request));
  }
}

TEST(PosixTerminalPipes, PipedKeysAreReadUntilEndOfFileAndOutputIsStillWritten) {
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(write(in[1], "1\r", 2), 2);
  close(in[1]);
  {
    PosixTerminal terminal(in[0], out[1], Renderer());
    terminal.present(greetingScreen());
    DeviceInput input;
    std::string& bytes = input.bytes;
    EXPECT_EQ(terminal.waitInput(WaitKind::LineInput, std::nullopt, input), InputEvent::Input);
    EXPECT_EQ(bytes, "1\r");
    EXPECT_EQ(terminal.waitInput(WaitKind::LineInput, std::nullopt, input), InputEvent::EndOfInput);
  }
  close(out[1]);
  std::string written;
  char buffer[8192];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) written.append(buffer, static_cast<std::size_t>(n));
  close(in[0]);
  close(out[0]);
  EXPECT_NE(written.find("Bem-vindo"), std::string::npos);
  EXPECT_EQ(written.find("\x1b[?2004h"), std::string::npos);  // no paste mode without a keyboard
  EXPECT_EQ(written.find("\x1b="), std::string::npos);        // nor keypad mode
}

// Keys from a pipe are read only as the game asks for them, as a person
// types: a pause takes none and lasts its time, a line input takes a line, a
// key wait one whole key. Line ends are Enter, and the end of the input ends
// only a wait without deadline, so a pause still lasts.
TEST(PosixTerminalPipes, EachWaitTakesWhatItNeedsAndAPauseTakesNothing) {
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  {
    PosixTerminal terminal(in[0], out[1], Renderer());
    PosixMonotonicClock clock;
    const std::string typed = "1\nAna\r\n\x1b[D\xc3\xa3x\r";
    ASSERT_EQ(write(in[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    DeviceInput input;
    std::string& bytes = input.bytes;
    std::int64_t deadline = clock.nowNanos() + 50'000'000;
    EXPECT_EQ(terminal.waitInput(WaitKind::Pause, deadline, input), InputEvent::Timeout);
    EXPECT_GE(clock.nowNanos(), deadline);
    EXPECT_EQ(bytes, "");

    auto take = [&](WaitKind kind) {
      bytes.clear();
      EXPECT_EQ(terminal.waitInput(kind, std::nullopt, input), InputEvent::Input);
      return bytes;
    };
    EXPECT_EQ(take(WaitKind::LineInput), "1\r");
    EXPECT_EQ(take(WaitKind::LineInput), "Ana\r");
    EXPECT_EQ(take(WaitKind::KeyWait), "\x1b[D");
    EXPECT_EQ(take(WaitKind::KeyWait), "\xc3\xa3");
    EXPECT_EQ(take(WaitKind::LineInput), "x\r");
    // A CR at the end of one read and its LF at the start of the next.
    ASSERT_EQ(write(in[1], "\n4\n", 3), 3);
    EXPECT_EQ(take(WaitKind::LineInput), "4\r");

    close(in[1]);
    bytes.clear();
    deadline = clock.nowNanos() + 50'000'000;
    EXPECT_EQ(terminal.waitInput(WaitKind::Pause, deadline, input), InputEvent::Timeout);
    EXPECT_GE(clock.nowNanos(), deadline);
    EXPECT_EQ(terminal.waitInput(WaitKind::KeyWait, std::nullopt, input), InputEvent::EndOfInput);
    EXPECT_EQ(terminal.waitInput(WaitKind::LineInput, std::nullopt, input), InputEvent::EndOfInput);
    EXPECT_EQ(terminal.waitInput(WaitKind::Pause, clock.nowNanos() + 1'000'000, input), InputEvent::Timeout);
    EXPECT_EQ(bytes, "");
  }
  close(in[0]);
  close(out[0]);
  close(out[1]);
}

// Reads a pipe until the text shows up or ten seconds pass.
std::string readPipeUntil(int fd, std::string& seen, std::string_view text) {
  char buffer[8192];
  pollfd p{fd, POLLIN, 0};
  for (int i = 0; i < 1000 && seen.find(text) == std::string::npos; ++i) {
    if (poll(&p, 1, 10) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return seen;
}

// The real program with its keys piped in and its screen piped out: no
// terminal anywhere, nothing on standard error, and piped lines answer as
// typed ones do: the team menu and back, an empty line that shows the main
// menu again, and 3 to leave. It continues a saved career, which opens at the
// main menu: on a pipe the opening's pauses run their whole time, and how a
// pause takes no piped key is the test above.
TEST(PosixTerminalPipes, TheGamePlaysFromPipes) {
  testing::ScratchFolder scratch;
  const std::string career = scratch / "career.txt";
  std::filesystem::copy_file(KART_CAREERS_DIR "/format-1/fresh.txt", career);
  int in[2];
  int out[2];
  int err[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execl(KART_BINARY, KART_BINARY, "--career", career.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::string screen;
  EXPECT_NE(readPipeUntil(out[0], screen, "Sua Escolha :").find("Sua Escolha :"), std::string::npos);
  ASSERT_EQ(write(in[1], "2\n", 2), 2);
  EXPECT_NE(readPipeUntil(out[0], screen, "Status").find("Status"), std::string::npos);
  ASSERT_EQ(write(in[1], "4\n\n", 3), 3);
  std::string back;  // from the team menu on
  EXPECT_NE(readPipeUntil(out[0], back, "Sua Escolha :").find("Sua Escolha :"), std::string::npos);
  ASSERT_EQ(write(in[1], "3\n", 2), 2);
  readPipeUntil(out[0], back, "\x1b[?25h");
  screen += back;
  int status = -1;
  for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) != child; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  char buffer[512];
  const ssize_t errors = read(err[0], buffer, sizeof buffer);
  EXPECT_EQ(errors, 0) << std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(errors, 0)));
  EXPECT_EQ(screen.find("\x1b[?2004h"), std::string::npos);
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  close(in[1]);
  close(out[0]);
  close(err[0]);
}

TEST_F(PseudoTerminal, NormalEndInAChildRestoresTheTermios) {
  const pid_t child = spawn(runUntilQuit);
  ASSERT_GT(child, 0);
  readUntil("Bem-vindo");
  EXPECT_TRUE(isRaw(current()));
  ASSERT_EQ(write(master_, "q", 1), 1);
  const int status = waitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(sameTermios(current(), before_));
}

// Ending signals and crashes: the terminal is restored, then the process ends
// by the signal itself, as the shell sees in the exit status. A fault of the
// program's own (not a sent signal) still ends as that fault. Every signal
// whose default action ends the process counts, the rare ones too, and an
// interrupt from outside is one of them (Ctrl+C typed is a key).
TEST_F(PseudoTerminal, FatalSignalsRestoreTheTerminalAndStillEndTheProcess) {
  enum class How { Sent, Abort, RealFault };
  struct Case {
    int sig;
    How how;
  };
  for (const Case c : {Case{SIGTERM, How::Sent}, Case{SIGHUP, How::Sent}, Case{SIGQUIT, How::Sent},
                       Case{SIGINT, How::Sent}, Case{SIGTRAP, How::Sent}, Case{SIGPWR, How::Sent},
                       Case{SIGSTKFLT, How::Sent}, Case{SIGIO, How::Sent}, Case{SIGRTMIN, How::Sent},
                       Case{SIGRTMAX, How::Sent}, Case{SIGSEGV, How::Sent}, Case{SIGABRT, How::Abort},
                       Case{SIGSEGV, How::RealFault}}) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.how == How::RealFault ? " (a real fault)" : ""));
    const pid_t child = spawn([c] {
      dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);  // a sanitizer's crash report is no news here
      PosixTerminal terminal;
      terminal.present(greetingScreen());
      if (c.how == How::Abort) std::abort();
      if (c.how == How::RealFault) {
        // A page that may not be touched: a fault no sanitizer check catches first.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
      }
      DeviceInput input;
      while (terminal.waitInput(WaitKind::LineInput, std::nullopt, input) != InputEvent::EndOfInput) {
      }
    });
    ASSERT_GT(child, 0);
    std::string out = readUntil("Bem-vindo");
    ASSERT_TRUE(c.how != How::Sent || isRaw(current()));
    if (c.how == How::Sent) kill(child, c.sig);
    const int status = waitFor(child);
    EXPECT_TRUE(endedBySignal(status, c.sig)) << status;
    EXPECT_TRUE(sameTermios(current(), before_));
    out += drain(20ms);
    const std::string tail = out.substr(std::min(out.find("Bem-vindo"), out.size()));
    EXPECT_NE(tail.find("\x1b[0m"), std::string::npos) << ::testing::PrintToString(tail);
    EXPECT_NE(tail.find("\x1b[?25h\x1b>\x1b[?2004l\x1b[?7h"), std::string::npos) << ::testing::PrintToString(tail);
  }
}

// A signal that arrives while a frame is being written (here: while the
// terminal is too busy to take more) waits for the frame to be complete, so
// the restored terminal shows one whole screen, never half of two.
TEST_F(PseudoTerminal, EndingSignalDuringAFrameLeavesAWholeScreen) {
  const pid_t child = spawn(drawTwoScreensForever);
  ASSERT_GT(child, 0);
  // Not reading: the terminal fills up and the child waits inside a write.
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(kill(child, SIGTERM), 0);
  std::string out;
  char buffer[8192];
  pollfd fd{master_, POLLIN, 0};
  int status = -1;
  for (int i = 0; i < 2000 && waitpid(child, &status, WNOHANG) != child; ++i) {
    if (poll(&fd, 1, 10) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  out += drain(10ms);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(sameTermios(current(), before_));

  testing::VtInterpreter vt(25, 80);
  vt.feed(out);
  const char32_t letter = vt.cell(1, 1).character;
  ASSERT_TRUE(letter == U'a' || letter == U'b');
  int others = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) others += vt.cell(row, column).character != letter;
  }
  EXPECT_EQ(others, 0);
  EXPECT_TRUE(vt.cursorVisible());
}

// A terminal that stops taking output (a frozen window, a stalled remote
// session) must not keep an ending signal from ending the game: the frame in
// progress gets a short grace, then the terminal is restored as far as it can
// be (its modes; the reset bytes find no room) and the signal ends the
// process. Nothing reads the terminal here until the child has ended.
TEST_F(PseudoTerminal, EndingSignalEndsTheGameWhileTheOutputIsStalled) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t child = spawn(drawTwoScreensForever);
    ASSERT_GT(child, 0);
    // Until the output is full, the child stays busy and the signal ends it
    // all the same; once full, it waits inside a write.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(kill(child, sig), 0);
    const int status = waitFor(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(sameTermios(current(), before_));
    drain(10ms);
  }
}

// Input that ends while a prompt waits for its answer: the cursor goes to the
// start of the next line, as after an answer, so that the shell's next words
// do not stick to the prompt.
TEST_F(PseudoTerminal, EndOfInputAtAPromptLeavesTheCursorOnTheNextLine) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const pid_t child = spawn([&keys] {
    close(keys[1]);
    PosixTerminal terminal(keys[0], STDOUT_FILENO, Renderer());
    PosixMonotonicClock clock;
    PosixTimeOfDayClock timeOfDay;
    Console console(terminal, clock, timeOfDay);
    console.screen().clearScreen();
    console.screen().moveCursor(10, 5);
    int status = 0;
    try {
      console.readText("Digite seu nome: ");
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
    // Through the platform interface, as the entry points end.
    TerminalDevice& device = terminal;
    _exit(device.finish(console.screen(), status));
  });
  ASSERT_GT(child, 0);
  close(keys[0]);
  std::string out = readUntil("Digite seu nome: ");
  ASSERT_EQ(write(keys[1], "Jo", 2), 2);
  out += readUntil("Jo");
  close(keys[1]);
  const int status = waitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitEndOfInput) << status;
  out += drain(20ms);
  testing::VtInterpreter vt(25, 80);
  vt.feed(out);
  EXPECT_EQ(vt.rowText(10), "    Digite seu nome: Jo");
  EXPECT_TRUE(vt.cursorVisible());
  EXPECT_EQ(vt.cursorRow(), 11);
  EXPECT_EQ(vt.cursorColumn(), 1);
}

TEST_F(PseudoTerminal, SuspendGivesTheTerminalBackAndResumeRepaints) {
  const pid_t child = spawn(runUntilQuit);
  ASSERT_GT(child, 0);
  readUntil("Bem-vindo");

  ASSERT_EQ(kill(child, SIGTSTP), 0);
  int status = waitFor(child, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_TRUE(sameTermios(current(), before_));
  EXPECT_NE(drain(20ms).find("\x1b[?25h"), std::string::npos);

  ASSERT_EQ(kill(child, SIGCONT), 0);
  const std::string repaint = readUntil("Bem-vindo");
  EXPECT_TRUE(isRaw(current()));
  // The repaint alone rebuilds the whole screen, whatever was shown meanwhile.
  testing::VtInterpreter vt(25, 80);
  vt.feed("\x1b[5;5Hshell output\x1b[41m\x1b[2J");
  vt.feed(repaint);
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(vt.rowText(row), row == 3 ? "    Bem-vindo" : "") << "row " << row;
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_EQ(vt.cell(row, column).background, testing::VtColor::ansi(0)) << row << "," << column;
    }
  }
  EXPECT_EQ(vt.cell(3, 5).foreground, testing::VtColor::ansi(2));
  EXPECT_FALSE(vt.cursorVisible());

  ASSERT_EQ(write(master_, "q", 1), 1);
  status = waitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(sameTermios(current(), before_));
}

// A child that reads a name at row 10 on the real terminal and ends with
// status 0 when it is the one expected, 3 otherwise.
void readNameAndExpect(const Text& expected, std::optional<ColorEnvironment> asked = std::nullopt) {
  PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, Renderer(), asked);
  PosixMonotonicClock clock;
  PosixTimeOfDayClock timeOfDay;
  Console console(terminal, clock, timeOfDay);
  console.screen().clearScreen();
  console.screen().moveCursor(10, 5);
  const Text name = console.readText("Digite seu nome: ");
  terminal.restore();
  _exit(name == expected ? 0 : 3);
}

// Line input through the real terminal: a lone Esc clears the line, keys
// typed while the window is too small are kept (nothing is drawn meanwhile),
// and the repaint once it is large again shows the line exactly.
TEST_F(PseudoTerminal, LineInputSurvivesResizesAndTakesALoneEsc) {
  const pid_t child = spawn([] { readNameAndExpect("João"_cp); });
  ASSERT_GT(child, 0);
  readUntil("Digite seu nome: ");
  ASSERT_EQ(write(master_, "Xy", 2), 2);
  readUntil("Xy");
  ASSERT_EQ(write(master_, "\x1b", 1), 1);
  std::this_thread::sleep_for(150ms);  // a person's pause after Esc
  ASSERT_EQ(write(master_, "Jo", 2), 2);
  readUntil("Jo");

  winsize small{};
  small.ws_row = 10;
  small.ws_col = 40;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &small), 0);
  ASSERT_EQ(kill(child, SIGWINCH), 0);  // the pty is not the child's controlling terminal
  readUntil("Aumente");
  ASSERT_EQ(write(master_, "\xC3\xA3o", 3), 3);
  EXPECT_EQ(drain(150ms), "");

  winsize large{};
  large.ws_row = 25;
  large.ws_col = 80;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &large), 0);
  ASSERT_EQ(kill(child, SIGWINCH), 0);
  testing::VtInterpreter vt(25, 80);
  vt.feed(readUntil("seu nome: Jo\xC3\xA3o"));
  EXPECT_EQ(vt.rowText(10), "    Digite seu nome: João");
  EXPECT_TRUE(vt.cursorVisible());
  EXPECT_EQ(vt.cursorRow(), 10);
  EXPECT_EQ(vt.cursorColumn(), 26);

  ASSERT_EQ(write(master_, "\r", 1), 1);
  const int status = waitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(sameTermios(current(), before_));
}

// A Latin-1 terminal's "é" (the byte E9, not UTF-8) rings the bell at line
// input and types nothing, instead of vanishing unnoticed.
TEST_F(PseudoTerminal, BytesThatAreNotUtf8RingTheBell) {
  const pid_t child = spawn([] { readNameAndExpect("Jos"_cp); });
  ASSERT_GT(child, 0);
  readUntil("Digite seu nome: ");
  ASSERT_EQ(write(master_, "Jos\xe9", 4), 4);
  const std::string echo = readUntil("\a");
  EXPECT_NE(echo.find("Jos"), std::string::npos);
  EXPECT_NE(echo.find('\a'), std::string::npos) << ::testing::PrintToString(echo);
  ASSERT_EQ(write(master_, "\r", 1), 1);
  const int status = waitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The terminal is asked what it is only where the environment leaves it
// open, and the first frame is the light one (the window's erase leaves the
// blanks) only where the answer or the emulator's own variable says that an
// erase paints black there. Everywhere else every cell is written.
TEST_F(PseudoTerminal, TheAnswerOrTheEnvironmentPicksTheFirstFrame) {
  struct Case {
    const char* name;
    ColorEnvironment environment;
    const char* answer;  // nullptr: the terminal says nothing
    bool asked;
    bool light;
  };
  const Case cases[] = {
      {"XtermAnswers", {.term = "xterm-256color"}, "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1c", true, true},
      // GNU screen with `term xterm-256color`, after sudo: STY is gone.
      {"ScreenAnswers", {.term = "xterm-256color"}, "\x1b[>83;40900;0c\x1b[?1;2c", true, false},
      {"ScreenAnswersBesideVte", {.term = "xterm-256color", .emulator = "VTE_VERSION"},
       "\x1b[>83;40900;0c\x1b[?1;2c", true, false},
      {"VteSaysNothing", {.term = "xterm-256color", .emulator = "VTE_VERSION"}, nullptr, true, true},
      {"NobodyAnswers", {.term = "xterm-256color"}, nullptr, true, false},
      {"InsideTmux", {.term = "tmux-256color", .tmux = "/tmp/tmux-1000/default,1,0"}, nullptr, false, false},
      {"InsideScreenWithBce", {.term = "screen-bce", .screenSession = "1.pts-0.host"}, nullptr, false, false},
      {"KernelConsole", {.term = "linux", .linuxConsole = true}, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The terminal's side: the query read, and answered.
    std::string sent;
    std::thread terminalSide([&] {
      if (!c.asked) return;
      sent = readUntil(kTerminalQuery);
      if (c.answer != nullptr) {
        ASSERT_GT(write(master_, c.answer, std::strlen(c.answer)), 0);
      }
    });
    const auto start = std::chrono::steady_clock::now();
    {
      const EraseFill erase = eraseFillFor(c.environment);
      PosixTerminal terminal(slave_, slave_, Renderer(ColorMode::Standard16, CursorStyle::Decscusr, erase),
                             c.environment);
      const auto waited = std::chrono::steady_clock::now() - start;
      if (c.asked && c.answer != nullptr) {
        EXPECT_LT(waited, 150ms) << "the wait ends with the answer";
      }
      terminalSide.join();
      sent += drain(20ms);
      EXPECT_EQ(sent.find(kTerminalQuery) != std::string::npos, c.asked);
      terminal.present(greetingScreen());
      const std::string frame = drain();
      // The greeting alone, or every one of the 2000 cells.
      EXPECT_EQ(frame.size() < 300, c.light) << frame.size() << " bytes";
      testing::VtInterpreter vt(25, 80);
      vt.feed(sent + frame);
      EXPECT_EQ(vt.rowText(3), "    Bem-vindo");
      terminal.restore();
    }
    drain(20ms);
  }
}

// An answer that comes after the wait types nothing at the prompt, nor,
// coming as the game ends, by its end or by a signal, at the shell's; keys
// typed behind an answer in time are kept.
TEST_F(PseudoTerminal, AnswersTypeNothingWhenEverTheyCome) {
  static constexpr ColorEnvironment kTermAlone{.term = "xterm-256color"};
  static constexpr std::string_view kAnswer = "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1c";
  enum class When { InTime, AtThePrompt, AsTheGameEnds, AsASignalEndsTheGame };
  for (const When when : {When::InTime, When::AtThePrompt, When::AsTheGameEnds, When::AsASignalEndsTheGame}) {
    SCOPED_TRACE(static_cast<int>(when));
    const pid_t child = spawn([] { readNameAndExpect("Jo"_cp, kTermAlone); });
    ASSERT_GT(child, 0);
    readUntil(kTerminalQuery);
    if (when == When::AsASignalEndsTheGame) {
      readUntil("Digite seu nome: ");
      ASSERT_EQ(kill(child, SIGTERM), 0);
      std::this_thread::sleep_for(50ms);
      ASSERT_GT(write(master_, kAnswer.data(), kAnswer.size()), 0);
      const int status = waitFor(child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
      const std::string after = drain(50ms);
      EXPECT_EQ(after.find("XTerm"), std::string::npos) << ::testing::PrintToString(after);
      continue;
    }
    if (when == When::InTime) {
      const std::string answerAndKey = std::string(kAnswer) + "J";
      ASSERT_GT(write(master_, answerAndKey.data(), answerAndKey.size()), 0);
    }
    readUntil("Digite seu nome: ");
    if (when == When::AtThePrompt) {
      ASSERT_GT(write(master_, kAnswer.data(), kAnswer.size()), 0);
      ASSERT_EQ(write(master_, "J", 1), 1);
    }
    if (when == When::AsTheGameEnds) {
      ASSERT_EQ(write(master_, "J", 1), 1);
    }
    readUntil("J");
    ASSERT_EQ(write(master_, "o\r", 2), 2);
    if (when == When::AsTheGameEnds) {
      std::this_thread::sleep_for(50ms);
      ASSERT_GT(write(master_, kAnswer.data(), kAnswer.size()), 0);
    }
    const int status = waitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The shell's terminal, echoing again, shows none of it.
    const std::string after = drain(50ms);
    EXPECT_EQ(after.find("XTerm"), std::string::npos) << ::testing::PrintToString(after);
  }
}

// An answer that a slow link splits after the wait, with gaps far longer
// than the lone Esc's 25 ms, types nothing; a key typed between its pieces
// keeps its place, and a lone Esc is still an Esc.
TEST_F(PseudoTerminal, AnAnswerASlowLinkSplitsTypesNothing) {
  static constexpr ColorEnvironment kTermAlone{.term = "xterm-256color"};
  static constexpr std::string_view kAnswer = "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22c";
  struct Piece {
    std::chrono::milliseconds at;  // after the query
    std::string bytes;
  };
  const auto byteByByte = [] {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < kAnswer.size(); ++i) pieces.push_back({300ms + 30ms * i, std::string(1, kAnswer[i])});
    return pieces;
  };
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    Text expected;
  };
  const Case cases[] = {
      {"Esc at 300 ms, the rest at 400 ms", {{300ms, "\x1b"}, {400ms, std::string(kAnswer.substr(1))}}, "Jo"_cp},
      {"20 bytes at 300 ms, the rest at 330 ms",
       {{300ms, std::string(kAnswer.substr(0, 20))}, {330ms, std::string(kAnswer.substr(20))}},
       "Jo"_cp},
      {"a byte every 30 ms", byteByByte(), "Jo"_cp},
      {"a key between two answers",
       {{300ms, std::string(kAnswer.substr(0, 16))}, {400ms, "J"}, {450ms, std::string(kAnswer.substr(16))}},
       "JJo"_cp},
      // Esc clears the line: what was typed before it is gone.
      {"a lone Esc after X", {{300ms, "X"}, {350ms, "\x1b"}, {900ms, std::string(kAnswer)}}, "Jo"_cp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Text expected = c.expected;
    const pid_t child = spawn([expected] { readNameAndExpect(expected, kTermAlone); });
    ASSERT_GT(child, 0);
    std::string shown = readUntil(kTerminalQuery);
    const auto asked = std::chrono::steady_clock::now();
    for (const Piece& piece : c.pieces) {
      std::this_thread::sleep_until(asked + piece.at);
      ASSERT_EQ(write(master_, piece.bytes.data(), piece.bytes.size()), static_cast<ssize_t>(piece.bytes.size()));
      shown += drain(1ms);
    }
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(write(master_, "Jo\r", 3), 3);
    const int status = waitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    shown += drain(50ms);
    EXPECT_EQ(shown.find("XTerm"), std::string::npos) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown.find("379"), std::string::npos) << ::testing::PrintToString(shown);
  }
}

TEST(PosixClocks, MonotonicAdvancesAndTimeOfDayIsInRange) {
  PosixMonotonicClock clock;
  const std::int64_t a = clock.nowNanos();
  std::this_thread::sleep_for(2ms);
  EXPECT_GE(clock.nowNanos() - a, 2'000'000);
  const TimeOfDay t = PosixTimeOfDayClock().now();
  EXPECT_TRUE(t.hours >= 0 && t.hours < 24 && t.minutes >= 0 && t.minutes < 60 && t.seconds >= 0 &&
              t.seconds < 60 && t.hundredths >= 0 && t.hundredths < 100);
}

}  // namespace
}  // namespace kart
