// What the environment says about the terminal, seen in a real one (tmux):
// NO_COLOR turns every colour off, a COLORTERM that GNU screen cannot carry
// is not believed there, and a terminal that cannot place the cursor is
// refused before anything is written to it.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/game_loop.h"
#include "career/menus.h"
#include "console/cp850.h"
#include "support/harness.h"
#include "support/scratch_folder.h"
#include "support/tmux_session.h"

namespace kart {
namespace {

using testing::NeedsTmux;
using testing::TmuxSession;
using testing::VtColor;

struct Colors {
  const char* name;
  std::string environment;
  VtColor title;       // the title's red letters
  VtColor background;  // the background behind them
};
void PrintTo(const Colors& c, std::ostream* out) { *out << c.name; }

class ColorsFromTheEnvironment : public NeedsTmux<::testing::TestWithParam<Colors>> {};

TEST_P(ColorsFromTheEnvironment, TitleMenu) {
  const Colors& c = GetParam();
  TmuxSession game(80, 25, c.environment);
  ASSERT_TRUE(game.reachTitleMenu());
  const testing::VtInterpreter screen = game.screen();
  EXPECT_EQ(screen.cell(8, 20).character, U'@');
  EXPECT_EQ(screen.cell(8, 20).foreground, c.title);
  EXPECT_EQ(screen.cell(8, 20).background, c.background);
  game.keys({"3", "Enter"});
  EXPECT_EQ(game.waitForExit(), 0) << game.errors();
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ColorsFromTheEnvironment,
    ::testing::Values(
        Colors{"TrueColorInTmux", "COLORTERM=truecolor", VtColor::rgb(170, 0, 0), VtColor::rgb(0, 0, 0)},
        // Inside GNU screen (STY set, or a TERM of screen outside tmux) an
        // inherited COLORTERM is not believed: the TERM's colours are used.
        Colors{"TrueColorInheritedIntoScreen", "COLORTERM=truecolor STY=4242.pts-0.host TERM=screen",
                VtColor::ansi(1), VtColor::ansi(0)},
        Colors{"TrueColorUnderAScreenTerm", "-u TMUX COLORTERM=truecolor TERM=screen-256color",
                VtColor::palette(124), VtColor::palette(16)},
        Colors{"NoColor", "NO_COLOR=1 COLORTERM=truecolor", VtColor{}, VtColor{}},
        Colors{"EmptyNoColorIsNoRequest", "NO_COLOR= TERM=xterm", VtColor::ansi(1), VtColor::ansi(0)}),
    testing::CaseName());

// tmux erases in the background in force, but holds what it erased as
// cleared cells in its own default foreground, which capture-pane does not
// report. The game therefore paints every cell there: the pane holds the
// opening's logo cell for cell, each blank a written space, light grey on
// black, as the screen has it.
TEST(FirstFrameInTmux, ThePaneHoldsEveryCellOfTheScreen) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  testing::Harness h;
  h.screen().enterTextMode();
  h.runOnce(runOpening);
  ASSERT_FALSE(h.terminal.shownAtPauses.empty());
  const TextScreen& logo = h.terminal.shownAtPauses[0];

  TmuxSession game(80, 25, "TERM=tmux-256color");
  ASSERT_TRUE(game.waitFor("@@"));
  const testing::VtInterpreter pane = game.screen(true);
  // PC colour -> the 256-colour palette's nearest to the CGA shade.
  static constexpr int kPalette[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  int mismatches = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ScreenCell want = logo.displayCell(row, column);
      const testing::VtCell& got = pane.cell(row, column);
      const bool same = got.character == cp850ToUnicode(want.character) &&
                        got.foreground == VtColor::palette(kPalette[want.foreground]) &&
                        got.background == VtColor::palette(kPalette[want.background]) && got.blink == want.blink;
      if (!same && ++mismatches <= 3) ADD_FAILURE() << "cell " << row << "," << column << "\n" << game.capture(true);
    }
  }
  ASSERT_TRUE(game.reachTitleMenu());
  game.keys({"3", "Enter"});
  EXPECT_EQ(game.waitForExit(), 0) << game.errors();
}

// GNU screen with `term xterm-256color` (common advice for 256 colours) and
// without bce fills erased cells with the colour of the terminal around it.
// After sudo, su - or ssh, STY is gone and TERM names xterm: screen's own
// answer to the game's query tells it apart. With its bce on (TERM
// screen-bce) screen still leaves erased cells in the outer colours where
// the outer terminal's terminfo has no bce, as tmux's has not. Either way
// every cell is painted black.
struct InsideGnuScreen {
  const char* name;
  const char* screenrc;
  const char* environment;  // for the game, inside screen
};
void PrintTo(const InsideGnuScreen& c, std::ostream* out) { *out << c.name; }

// The game's first frame and its title menu inside screen, every cell
// black, then out.
void playOpeningToTheTitleMenu(TmuxSession& game) {
  auto cellsNotBlack = [&] {
    const testing::VtInterpreter pane = game.screen(true);
    int notBlack = 0;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) notBlack += pane.cell(row, column).background == VtColor{};
    }
    return notBlack;
  };
  ASSERT_TRUE(game.waitFor("@@")) << game.errors() << game.capture();
  EXPECT_EQ(cellsNotBlack(), 0) << game.capture(true);
  ASSERT_TRUE(game.reachTitleMenu());
  EXPECT_EQ(cellsNotBlack(), 0) << game.capture(true);
  game.keys({"3", "Enter"});
  EXPECT_EQ(game.waitForExit(), 0) << game.errors();
}

// How many processes have `word` in their command line.
int processesNaming(const std::string& word) {
  int found = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::ifstream in(entry.path() / "cmdline");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    found += line.find(word) != std::string::npos;
  }
  return found;
}

class FirstFrameInGnuScreen : public ::testing::TestWithParam<InsideGnuScreen> {};

TEST_P(FirstFrameInGnuScreen, EveryCellIsBlack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  if (std::system("command -v screen >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU screen is not installed";
  testing::ScratchFolder folder;
  const std::string rc = folder.path() + "/screenrc";
  // Screen detaches instead of ending when tmux's server hangs up on it,
  // unless told otherwise: its session would outlive the test.
  std::ofstream(rc) << GetParam().screenrc << "startup_message off\nautodetach off\n";
  {
    TmuxSession::Options options;
    options.shell = "screen -c '" + rc + "' /bin/sh";
    options.environment = GetParam().environment;
    TmuxSession game(options);
    playOpeningToTheTitleMenu(game);
  }
  // Nothing started by screen is left: screen ends with tmux's server.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (processesNaming(rc) > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(processesNaming(rc), 0) << "screen outlived its tmux server";
}

// TMUX, inherited from the tmux around screen, is dropped: the terminal
// around screen stands for any.
INSTANTIATE_TEST_SUITE_P(
    Screenrcs, FirstFrameInGnuScreen,
    ::testing::Values(InsideGnuScreen{"XtermTermAndStyLost", "term xterm-256color\n", "-u STY -u TMUX"},
                      InsideGnuScreen{"BceOn", "defbce on\n", "-u TMUX"}),
    testing::CaseName());

TEST(DumbTerminal, IsRefusedWithOneLineBeforeTheTerminalIsTouched) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession game(80, 25, "TERM=dumb");
  EXPECT_EQ(game.waitForExit(), 2);
  EXPECT_EQ(game.errors(),
            "kartovenza: this terminal (TERM=dumb) cannot place the cursor; run the game in one that can, "
            "such as xterm\n");
  EXPECT_TRUE(game.terminalRestored());
  // Nothing was written: the shell's marker stands alone in the first row.
  ASSERT_TRUE(game.waitFor(std::string(TmuxSession::kExitMarker)));
  EXPECT_EQ(game.row(1), TmuxSession::kExitMarker);
  EXPECT_TRUE(game.exitMarkerInDefaultColors());
}

}  // namespace
}  // namespace kart
