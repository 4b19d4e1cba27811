// The real binary with its answers in a file, as `kartovenza < answers.txt`:
// the file is taken as a person would type it, so that a key wait takes the
// next line end as its Enter, every pause runs its full time, and a file of
// any size plays to its end without a key lost (a lost key rings the bell).
// Each run lasts as long as its pauses: a race takes about half a minute.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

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

// Runs the game with the input from a file and its output and errors in
// files, as a shell redirection does; waits up to two minutes.
GameRun runWithInput(const std::string& input) {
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
    execl(KART_BINARY, KART_BINARY, static_cast<char*>(nullptr));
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
  const GameRun run = runWithInput("1\nAna\nAzul\n1\n1\n1\n1\n\n\n\n\n3\n");
  expectEndedWithStatusZero(run);
  EXPECT_NE(run.output.find("Sua Colocação final é:"), std::string::npos);
  EXPECT_NE(run.output.find("CLASSIFICAÇÃO"), std::string::npos);
  const testing::VtInterpreter screen = lastScreen(run);
  EXPECT_EQ(screen.rowText(8), std::string(39, ' ') + "Manager Ana");
  EXPECT_EQ(screen.rowText(20), std::string(14, ' ') + "Sua Escolha : 3");
}

// Far more answers than the queue of keys holds: 40000 that the title menu
// does not offer, then the names and 3 to leave from the main menu.
TEST(PipedAnswers, AFileOfAnySizePlaysToItsEnd) {
  std::string input;
  for (int i = 0; i < 40000; ++i) input += "9\n";
  input += "1\nAna\nAzul\n3\n";
  const GameRun run = runWithInput(input);
  expectEndedWithStatusZero(run);
  const testing::VtInterpreter screen = lastScreen(run);
  EXPECT_EQ(screen.rowText(8), std::string(39, ' ') + "Manager Ana");
  EXPECT_EQ(screen.rowText(20), std::string(14, ' ') + "Sua Escolha : 3");
}

}  // namespace
}  // namespace kart
