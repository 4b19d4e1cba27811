// Every way the real binary ends in a real terminal (tmux): the exit status,
// or the signal in the wait status, and the terminal given back as it was:
// the shell's settings, the cursor shown, the colours reset, the last screen
// kept. Suspending from outside and the background are here too: they give
// the terminal back for a while.
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/career_text.h"
#include "support/scratch_folder.h"
#include "support/tmux_session.h"

namespace kart {
namespace {

using testing::NeedsTmux;
using testing::TmuxSession;

const std::string kTitlePrompt = std::string(24, ' ') + "Pressione o nº e ENTER :";
const std::string kMarker(TmuxSession::kExitMarker);

// After the game: the shell's settings back, the cursor shown, and what the
// shell prints next (the marker) in the terminal's own colours.
void expectTerminalGivenBack(TmuxSession& game) {
  EXPECT_TRUE(game.terminalRestored())
      << "before: " << game.settingsBefore() << "after: " << game.settingsAfter();
  ASSERT_TRUE(game.waitFor(kMarker)) << game.capture();
  EXPECT_TRUE(game.cursor().visible);
  EXPECT_TRUE(game.exitMarkerInDefaultColors()) << game.capture(true);
}

// --- Quitting from a menu ---------------------------------------------------

struct Quit {
  const char* name;
  bool fromMainMenu;
  int answerRow;
  std::string answerLine;
};
void PrintTo(const Quit& c, std::ostream* out) { *out << c.name; }

class QuitFromMenu : public NeedsTmux<::testing::TestWithParam<Quit>> {};

TEST_P(QuitFromMenu, EndsWithStatusZeroAndKeepsTheLastScreen) {
  const Quit& quit = GetParam();
  TmuxSession game;
  ASSERT_TRUE(quit.fromMainMenu ? game.reachMainMenu("Ana", "Azul") : game.reachTitleMenu());
  game.keys({"3", "Enter"});
  EXPECT_EQ(game.waitForExit(), 0) << game.errors();
  expectTerminalGivenBack(game);
  // The answer stays, and the cursor was left at column 1 of the row below it.
  EXPECT_EQ(game.row(quit.answerRow), quit.answerLine);
  EXPECT_EQ(game.row(quit.answerRow + 1), kMarker);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, QuitFromMenu,
    ::testing::Values(Quit{"TitleMenu", false, 22, kTitlePrompt + "3"},
                      Quit{"MainMenu", true, 20, std::string(14, ' ') + "Sua Escolha : 3"}),
    testing::CaseName());

class GameEnding : public NeedsTmux<> {};

// --- The break ----------------------------------------------------------------

// Ctrl+C typed is the break key; an interrupt sent from outside is not (it
// ends the game as the signal, below).
TEST_F(GameEnding, CtrlCTypedBreaksWaitsForAKeyAndEndsWithStatusZero) {
  TmuxSession game;
  ASSERT_TRUE(game.reachTitleMenu());
  game.literal("12");
  ASSERT_TRUE(game.waitUntil([&] { return game.row(22) == kTitlePrompt + "12"; }));
  game.keys({"C-c"});
  ASSERT_TRUE(game.waitFor("Hit any key to return to system")) << game.capture();
  EXPECT_EQ(game.row(22), kTitlePrompt + "12*Break*");
  EXPECT_EQ(game.row(23), "Hit any key to return to system");

  // Keys in the brief delay after the message are thrown away; the game then
  // waits for one more, which it does not show.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_NE(game.gameState(), "") << "ended without waiting for a key";
  game.keys({"x"});
  EXPECT_EQ(game.waitForExit(), 0) << game.errors();
  expectTerminalGivenBack(game);
  EXPECT_EQ(game.row(23), "Hit any key to return to system");
  EXPECT_EQ(game.row(24), kMarker);
}

// --- Signals that end the process -------------------------------------------------

struct FatalSignal {
  const char* name;
  int number;
};
void PrintTo(const FatalSignal& c, std::ostream* out) { *out << c.name; }

class FatalSignalFromOutside : public NeedsTmux<::testing::TestWithParam<FatalSignal>> {};

// Sent during a pause, while the cursor is hidden and the game's colours are
// in force: the handler must undo both before the signal ends the process.
TEST_P(FatalSignalFromOutside, RestoresTheTerminalAndEndsAsTheSignal) {
  const FatalSignal& s = GetParam();
  TmuxSession game;
  ASSERT_TRUE(game.waitFor("@@"));
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Apresenta"));
  ASSERT_FALSE(game.cursor().visible);
  game.signal(s.number);
  EXPECT_EQ(game.waitForExit(), 128 + s.number) << game.errors();
  expectTerminalGivenBack(game);
  EXPECT_EQ(game.row(7), "      Apresenta");
  EXPECT_EQ(game.row(13), "      O MAIS REAL JOGO DE F1 NO ESTILO MANAGER !");
  EXPECT_EQ(game.row(14), kMarker);
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignalFromOutside,
                         ::testing::Values(FatalSignal{"Hangup", SIGHUP},
                                           FatalSignal{"Terminate", SIGTERM},
                                           FatalSignal{"Quit", SIGQUIT},
                                           FatalSignal{"Interrupt", SIGINT},
                                           FatalSignal{"PowerFailure", SIGPWR},
                                           FatalSignal{"SegmentationFault", SIGSEGV},
                                           FatalSignal{"Abort", SIGABRT}),
                         testing::CaseName());

// At a prompt the cursor stands after it; the signal still leaves it at the
// start of the next line, so that the shell's next words start a line of
// their own. The interrupt ends the game at once, with no break message.
class SignalAtAPrompt : public NeedsTmux<::testing::TestWithParam<FatalSignal>> {};

TEST_P(SignalAtAPrompt, LeavesTheCursorOnTheNextLine) {
  const FatalSignal& s = GetParam();
  TmuxSession game;
  ASSERT_TRUE(game.reachNameEntry());
  game.literal("Jo");
  ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == "    Digite seu nome: Jo"; }));
  game.signal(s.number);
  EXPECT_EQ(game.waitForExit(), 128 + s.number) << game.errors();
  expectTerminalGivenBack(game);
  EXPECT_EQ(game.row(5), "    Digite seu nome: Jo");
  EXPECT_EQ(game.row(6), kMarker);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtAPrompt,
                         ::testing::Values(FatalSignal{"Terminate", SIGTERM},
                                           FatalSignal{"Interrupt", SIGINT},
                                           FatalSignal{"RealTime", SIGRTMIN}),
                         testing::CaseName());

// --- End of input and hang-up ---------------------------------------------------

// A saved career opens at the main menu: the game reads at once, with no
// opening before it. (The opening's pauses run in game_in_terminal_test.cc.)
class SavedCareer {
 public:
  SavedCareer() {
    CareerState career;
    career.managerName = "Ana"_cp;
    career.teamName = "Azul"_cp;
    std::ofstream(file_) << writeCareerText(career, 1);
  }
  std::string arguments() const { return "--career '" + file_ + "'"; }

 private:
  testing::ScratchFolder scratch_;
  std::string file_ = scratch_ / "career.txt";
};

TEST_F(GameEnding, EndOfInputEndsWithStatusOne) {
  SavedCareer saved;
  TmuxSession::Options options;
  options.input = "</dev/null";
  options.arguments = saved.arguments();
  TmuxSession game(options);
  EXPECT_EQ(game.waitForExit(), 1) << game.errors();
  expectTerminalGivenBack(game);
  EXPECT_NE(game.capture().find("Sua Escolha :"), std::string::npos) << "the main menu stays";
}

// A closed input reads as one that has ended (not as the game's own
// descriptors, which would leave it waiting on itself). Output that cannot be
// written, to a full device or a closed descriptor, ends the game at once
// with one line naming the error. Either way the status is 1 and the
// terminal's modes are given back.
struct Redirected {
  const char* name;
  const char* redirections;
  int error;  // named on standard error; 0: nothing is said
};
void PrintTo(const Redirected& c, std::ostream* out) { *out << c.name; }

class RedirectedGame : public NeedsTmux<::testing::TestWithParam<Redirected>> {};

TEST_P(RedirectedGame, EndsWithStatusOne) {
  const Redirected& r = GetParam();
  SavedCareer saved;
  TmuxSession::Options options;
  options.input = r.redirections;
  options.arguments = saved.arguments();
  TmuxSession game(options);
  EXPECT_EQ(game.waitForExit(), 1) << game.errors();
  EXPECT_TRUE(game.terminalRestored()) << "before: " << game.settingsBefore() << "after: " << game.settingsAfter();
  const std::string said =
      r.error != 0 ? std::string("kartovenza: cannot write the screen: ") + std::strerror(r.error) + "\n" : "";
  EXPECT_EQ(game.errors(), said);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, RedirectedGame,
                         ::testing::Values(Redirected{"InputClosed", "<&-", 0},
                                           Redirected{"OutputFull", ">/dev/full", ENOSPC},
                                           Redirected{"OutputClosed", ">&-", EBADF}),
                         testing::CaseName());

// Closing the terminal while the game waits for a line: the read fails, which
// is the end of input. A shell that passes the hang-up on would end the game
// with SIGHUP first; either way it must end at once, not spin.
TEST_F(GameEnding, ClosingTheTerminalEndsTheGame) {
  TmuxSession::Options options;
  options.jobControl = false;  // a shell with job control gives up when its terminal goes
  TmuxSession game(options);
  ASSERT_TRUE(game.reachTitleMenu());
  game.closePane();
  const std::optional<int> status = game.waitForExit();
  ASSERT_TRUE(status.has_value()) << "the game went on after its terminal closed";
  EXPECT_TRUE(*status == 1 || *status == 128 + SIGHUP) << *status;
  EXPECT_EQ(game.gameState(), "");
}

// --- Suspended from outside ---------------------------------------------------------

TEST_F(GameEnding, SuspendGivesTheTerminalBackAndContinueRepaints) {
  TmuxSession game;
  ASSERT_TRUE(game.reachNameEntry());
  game.literal("Jo");
  ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == "    Digite seu nome: Jo"; }));
  const std::string screen = game.capture(true);
  const testing::PaneCursor cursor = game.cursor();

  game.signal(SIGTSTP);
  ASSERT_TRUE(game.waitUntil([&] { return game.gameState().starts_with("T"); })) << game.gameState();
  EXPECT_EQ(game.terminalSettings(), game.settingsBefore());
  EXPECT_TRUE(game.cursor().visible);
  // What another program writes meanwhile comes out in the terminal's colours...
  game.writeToTerminal(kMarker);
  ASSERT_TRUE(game.waitFor(kMarker));
  EXPECT_TRUE(game.exitMarkerInDefaultColors()) << game.capture(true);

  // ...and is gone once the game continues: the exact screen and cursor again.
  game.continueInForeground();
  EXPECT_TRUE(game.waitUntil([&] { return game.capture(true) == screen && game.cursor() == cursor; }))
      << game.capture(true);
  EXPECT_NE(game.terminalSettings(), game.settingsBefore()) << "raw mode again";

  // Keys are read raw again: Home is an editing key, not echoed text.
  game.keys({"Home"});
  game.literal("X");
  EXPECT_TRUE(game.waitUntil([&] { return game.row(5) == "    Digite seu nome: Xo"; })) << game.row(5);
  game.keys({"Enter"});
  EXPECT_TRUE(game.waitFor("Nome da sua equipe:"));
}

// Continued in the background (bg), the game draws nothing and leaves the
// terminal's modes alone: wanting its terminal, it stops again as a job does
// that reads it ("Stopped (tty input)"). fg then hands it the terminal, and
// it takes raw mode and draws every cell again. Under bash, whose fg sends no
// SIGCONT to a running job.
TEST_F(GameEnding, InTheBackgroundDrawsNothingAndTheForegroundTakesTheTerminalAgain) {
  TmuxSession::Options options;
  options.shell = "bash --norc --noprofile -i";
  TmuxSession game(options);
  ASSERT_TRUE(game.waitFor("@@")) << game.errors() << game.capture();
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Apresenta"));
  // Stopped during a pause, which runs out while the game is away.
  game.signal(SIGTSTP);
  ASSERT_TRUE(game.waitUntil([&] { return game.gameState().starts_with("T"); })) << game.gameState();
  game.writeToTerminal(kMarker);
  ASSERT_TRUE(game.waitFor(kMarker));
  const std::string shellScreen = game.capture(true);

  EXPECT_EQ(game.continueInBackgroundUntilStopped(), 128 + SIGTTIN) << game.errors();
  EXPECT_EQ(game.capture(true), shellScreen) << "drawn from the background";
  EXPECT_EQ(game.terminalSettings(), game.settingsBefore());

  game.continueInForeground();
  EXPECT_TRUE(game.waitFor(kTitlePrompt)) << game.capture();
  EXPECT_EQ(game.capture().find(kMarker), std::string::npos) << game.capture();
  EXPECT_NE(game.terminalSettings(), game.settingsBefore()) << "raw mode again";
  game.keys({"3", "Enter"});
  EXPECT_EQ(game.waitForExit(), 0) << game.errors();
  expectTerminalGivenBack(game);
}

// With SIGTTIN ignored, wanting the terminal in the background does not stop
// the game: it keeps waiting there, drawing nothing, and an fg that sends no
// signal (bash's, for a running job) still finds it taking the terminal and
// drawing the whole screen.
TEST_F(GameEnding, LeftRunningInTheBackgroundItTakesTheTerminalOnAnFgWithoutSignal) {
  TmuxSession::Options options;
  options.shell = "bash --norc --noprofile -i";
  options.ignoredSignal = "TTIN";
  TmuxSession game(options);
  ASSERT_TRUE(game.reachNameEntry());
  game.literal("Jo");
  ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == "    Digite seu nome: Jo"; }));
  const std::string screen = game.capture(true);
  game.signal(SIGTSTP);
  ASSERT_TRUE(game.waitUntil([&] { return game.gameState().starts_with("T"); })) << game.gameState();
  game.writeToTerminal(kMarker);
  ASSERT_TRUE(game.waitFor(kMarker));
  const std::string shellScreen = game.capture(true);

  game.continueInBackground();
  ASSERT_TRUE(game.waitUntil([&] { return !game.gameState().starts_with("T"); })) << game.gameState();
  EXPECT_EQ(game.capture(true), shellScreen) << "drawn from the background";
  EXPECT_EQ(game.terminalSettings(), game.settingsBefore());

  game.continueInForeground();
  EXPECT_TRUE(game.waitUntil([&] { return game.capture(true) == screen; })) << game.capture(true);
  EXPECT_NE(game.terminalSettings(), game.settingsBefore()) << "raw mode again";
  game.keys({"Home"});
  game.literal("X");
  EXPECT_TRUE(game.waitUntil([&] { return game.row(5) == "    Digite seu nome: Xo"; })) << game.row(5);
}

}  // namespace
}  // namespace kart
