// Answers in a file, as `kartovenza < answers.txt`: the file is taken as a
// person would type it, so that a key wait takes the next line end as its
// Enter, every pause runs its full time, and a file of any size plays to its
// end without a key lost (a lost key rings the bell). A race is played inside
// the test, by the rules the POSIX terminal follows for input that is not a
// terminal, on a virtual clock; the real binary, whose pauses take their real
// time, continues a saved career at the main menu and leaves it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_loop.h"
#include "career/career_state.h"
#include "console/console.h"
#include "console/piped_keys.h"
#include "console/renderer.h"
#include "support/harness.h"
#include "support/scratch_folder.h"
#include "support/vt_interpreter.h"

namespace kart {
namespace {

struct GameRun {
  int status = -1;  // the wait status
  std::string output;
  std::string errors;
};

std::string contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[8192];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

// Runs the game with its arguments, the input from a file and its output and
// errors in files, as a shell redirection does; waits up to two minutes.
GameRun runWithInput(const std::string& input, const std::vector<std::string>& arguments) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  GameRun run;
  if (in == nullptr || out == nullptr || err == nullptr) {
    ADD_FAILURE() << "no temporary files";
    return run;
  }
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  const pid_t child = fork();
  if (child == 0) {
    dup2(fileno(in), STDIN_FILENO);
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    std::vector<char*> argv = {const_cast<char*>(KART_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KART_BINARY, argv.data());
    _exit(127);
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (waitpid(child, &run.status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(child, SIGKILL);
      waitpid(child, &run.status, 0);
      ADD_FAILURE() << "the game did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  run.output = contents(out);
  run.errors = contents(err);
  for (std::FILE* f : {in, out, err}) std::fclose(f);
  return run;
}

// The terminal of `kartovenza < answers.txt` without its waits: the whole
// file goes to PipedKeys, whose rules hand out the keys as the real terminal
// does; a pause takes no key and jumps the clock to its end. The screens go
// out through the renderer, the bell before the next screen, as the real
// terminal writes them.
class PipedFileTerminal : public TerminalDevice {
 public:
  PipedFileTerminal(testing::VirtualClock& clock, std::string_view input) : clock_(clock) {
    keys_.received(input);
    keys_.ended();
  }

  void present(const TextScreen& screen) override {
    if (bellPending_) output += '\a';
    bellPending_ = false;
    output += renderer_.render(screen);
  }
  void bell() override { bellPending_ = true; }
  // PosixTerminal's rule for piped input; all of it has been read already.
  InputEvent waitInput(WaitKind kind, std::optional<std::int64_t> deadline, DeviceInput& input) override {
    switch (keys_.next(kind, deadline.has_value(), input.bytes)) {
      case PipedKeys::Next::Bytes: return InputEvent::Input;
      case PipedKeys::Next::EndOfInput: return InputEvent::EndOfInput;
      case PipedKeys::Next::ReadMore:
      case PipedKeys::Next::WaitForDeadline: break;
    }
    clock_.advanceTo(*deadline);
    return InputEvent::Timeout;
  }
  // The last screen shown, as the real terminal's finish shows it.
  int finish(const TextScreen& screen, int status) override {
    present(screen);
    return status;
  }

  std::string output;

 private:
  testing::VirtualClock& clock_;
  PipedKeys keys_;
  Renderer renderer_;
  bool bellPending_ = false;
};

// The game from its entry, as main() runs it without a career file, with the
// last screen shown at the end by the terminal's finish.
GameRun playWithInput(std::string_view input) {
  testing::VirtualClock clock;
  testing::FixedTimeOfDay timeOfDay;
  PipedFileTerminal terminal(clock, input);
  Console console(terminal, clock, timeOfDay);
  CareerState career;
  const int status = terminal.finish(console.screen(), runGame(console, career));
  GameRun run;
  run.status = W_EXITCODE(status, 0);
  run.output = std::move(terminal.output);
  return run;
}

testing::VtInterpreter lastScreen(const GameRun& run) {
  testing::VtInterpreter vt(25, 80);
  vt.feed(run.output);
  return vt;
}

void expectEndedWithStatusZero(const GameRun& run) {
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output.find('\a'), std::string::npos) << "a key was refused";
}

// Title menu, the two names, a race (main menu, confirmation, stops, tyres),
// the race's four key waits each ended by an empty line, whose Enters then
// answer the main menu four times, and 3 to leave.
TEST(PipedAnswers, AFileOfAnswersPlaysARaceAndQuits) {
  const GameRun run = playWithInput("1\nAna\nAzul\n1\n1\n1\n1\n\n\n\n\n3\n");
  expectEndedWithStatusZero(run);
  EXPECT_NE(run.output.find("Sua Colocação final é:"), std::string::npos);
  EXPECT_NE(run.output.find("CLASSIFICAÇÃO"), std::string::npos);
  const testing::VtInterpreter screen = lastScreen(run);
  EXPECT_EQ(screen.rowText(8), std::string(39, ' ') + "Manager Ana");
  EXPECT_EQ(screen.rowText(20), std::string(14, ' ') + "Sua Escolha : 3");
}

// The real binary reading the file: far more answers than the queue of keys
// holds, 40000 that the team menu does not offer, then back to the main menu
// and 3 to leave. It continues a saved career of Ana's, which opens at the
// main menu: from a file the opening's pauses would run their whole time
// (the opening, the title menu and the names from a file are the test above).
TEST(PipedAnswers, AFileOfAnySizePlaysToItsEnd) {
  testing::ScratchFolder scratch;
  const std::string career = scratch / "career.txt";
  std::filesystem::copy_file(KART_CAREERS_DIR "/format-1/fresh.txt", career);
  std::string input = "2\n";
  for (int i = 0; i < 40000; ++i) input += "9\n";
  input += "4\n3\n";
  const GameRun run = runWithInput(input, {"--career", career});
  expectEndedWithStatusZero(run);
  const testing::VtInterpreter screen = lastScreen(run);
  EXPECT_EQ(screen.rowText(8), std::string(39, ' ') + "Manager Ana");
  EXPECT_EQ(screen.rowText(20), std::string(14, ' ') + "Sua Escolha : 3");
}

}  // namespace
}  // namespace kart
