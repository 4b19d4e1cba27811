// The real binary in a window that shrinks below 80x25 and grows back: a
// notice in Portuguese while the screen does not fit, then the exact screen
// again, with a pause keeping its time and the keys typed meanwhile kept.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace kart {
namespace {

using testing::NeedsTmux;
using testing::PaneCursor;
using testing::TmuxSession;

const std::string kNotice = "Aumente a janela para pelo menos 80 colunas e 25 linhas.";
// The line below it, with the window's size.
std::string sizeNow(int columns, int rows) {
  return "Agora ela tem " + std::to_string(columns) + " colunas e " + std::to_string(rows) + " linhas.";
}

class SmallWindow : public NeedsTmux<> {};

// The presentation pause lasts 55 ticks (about 3.02 s). The window is small
// from 0.5 s to 1.5 s into it: had the resize restarted the pause it would end
// after 4.5 s, had it ended the pause, at once.
TEST_F(SmallWindow, DuringAPauseTheNoticeShowsAndThePauseKeepsItsTime) {
  TmuxSession game;
  ASSERT_TRUE(game.waitFor("@@"));
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Apresenta"));
  const auto start = std::chrono::steady_clock::now();
  const std::string screen = game.capture(true);
  const PaneCursor cursor = game.cursor();

  std::this_thread::sleep_until(start + std::chrono::milliseconds(500));
  game.resize(60, 20);
  ASSERT_TRUE(game.waitFor(kNotice)) << game.capture();
  EXPECT_EQ(game.row(1), kNotice);
  EXPECT_EQ(game.row(2), sizeNow(60, 20));
  EXPECT_FALSE(game.cursor().visible);
  EXPECT_EQ(game.capture().find("Apresenta"), std::string::npos);

  std::this_thread::sleep_until(start + std::chrono::milliseconds(1500));
  game.resize(80, 25);
  EXPECT_TRUE(game.waitUntil([&] { return game.capture(true) == screen && game.cursor() == cursor; }))
      << game.capture(true);

  ASSERT_TRUE(game.waitFor("Pressione o nº e ENTER :"));
  const auto lasted = std::chrono::steady_clock::now() - start;
  EXPECT_GT(lasted, std::chrono::milliseconds(2600));
  EXPECT_LT(lasted, std::chrono::milliseconds(4300));
}

// Too narrow by one column, then much smaller (the notice wrapped at blanks),
// then back: the line being typed, the rest of the screen and the cursor are
// all there again, and the characters typed meanwhile were taken.
TEST_F(SmallWindow, DuringLineInputTheScreenComesBackWithWhatWasTyped) {
  TmuxSession game;
  ASSERT_TRUE(game.reachNameEntry());
  game.literal("Jo");
  ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == "    Digite seu nome: Jo"; }));
  const std::string screen = game.capture(true);
  const PaneCursor cursor = game.cursor();
  ASSERT_TRUE(cursor.visible);

  game.resize(79, 25);
  ASSERT_TRUE(game.waitFor(kNotice)) << game.capture();
  EXPECT_TRUE(game.waitUntil([&] { return game.row(2) == sizeNow(79, 25); })) << game.capture();
  EXPECT_FALSE(game.cursor().visible);
  game.resize(80, 25);
  EXPECT_TRUE(game.waitUntil([&] { return game.capture(true) == screen && game.cursor() == cursor; }))
      << game.capture(true);

  game.resize(80, 24);
  ASSERT_TRUE(game.waitUntil([&] { return game.row(1) == kNotice && game.row(2) == sizeNow(80, 24); }))
      << game.capture();
  game.literal("ão S");
  game.resize(40, 10);
  ASSERT_TRUE(game.waitUntil([&] {
    return game.row(1) == "Aumente a janela para pelo menos 80" && game.row(2) == "colunas e 25 linhas." &&
           game.row(3) == sizeNow(40, 10);
  })) << game.capture();
  game.literal("ilva");
  // Nothing typed shows through the notice.
  EXPECT_EQ(game.capture().find("ilva"), std::string::npos);

  game.resize(80, 25);
  ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == "    Digite seu nome: João Silva"; }))
      << game.capture();
  EXPECT_EQ(game.cursor(), (PaneCursor{5, 32, true}));
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Nome da sua equipe:"));
  game.literal("Azul");
  game.keys({"Enter"});
  EXPECT_TRUE(game.waitFor("Manager João Silva"));
}

}  // namespace
}  // namespace kart
