// What the environment says about the terminal, seen in a real one (tmux):
// NO_COLOR turns every colour off, a COLORTERM that GNU screen cannot carry
// is not believed there, and a terminal that cannot place the cursor is
// refused before anything is written to it.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace kart {
namespace {

using testing::NeedsTmux;
using testing::TmuxSession;
using testing::VtColor;

struct Colours {
  const char* name;
  std::string environment;
  VtColor title;       // the title's red letters
  VtColor background;  // the background behind them
};
void PrintTo(const Colours& c, std::ostream* out) { *out << c.name; }

class ColoursFromTheEnvironment : public NeedsTmux<::testing::TestWithParam<Colours>> {};

TEST_P(ColoursFromTheEnvironment, TitleMenu) {
  const Colours& c = GetParam();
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
    Environments, ColoursFromTheEnvironment,
    ::testing::Values(
        Colours{"TrueColorInTmux", "COLORTERM=truecolor", VtColor::rgb(170, 0, 0), VtColor::rgb(0, 0, 0)},
        // Inside GNU screen (STY set, or a TERM of screen outside tmux) an
        // inherited COLORTERM is not believed: the TERM's colours are used.
        Colours{"TrueColorInheritedIntoScreen", "COLORTERM=truecolor STY=4242.pts-0.host TERM=screen",
                VtColor::ansi(1), VtColor::ansi(0)},
        Colours{"TrueColorUnderAScreenTerm", "-u TMUX COLORTERM=truecolor TERM=screen-256color",
                VtColor::palette(124), VtColor::palette(16)},
        Colours{"NoColor", "NO_COLOR=1 COLORTERM=truecolor", VtColor{}, VtColor{}},
        Colours{"EmptyNoColorIsNoRequest", "NO_COLOR= TERM=xterm", VtColor::ansi(1), VtColor::ansi(0)}),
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
  EXPECT_TRUE(game.exitMarkerInDefaultColours());
}

}  // namespace
}  // namespace kart
