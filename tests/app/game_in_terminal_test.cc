// The real binary in a real terminal (tmux): through the opening to the main
// menu and out again, leaving the terminal as it was.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace kart {
namespace {

using testing::TmuxSession;

TEST(GameInTerminal, OpeningToMainMenuAndQuit) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession game;
  ASSERT_TRUE(game.waitFor("@@ @  @@ @@"));
  ASSERT_TRUE(game.waitFor("O MAIS REAL JOGO DE F1 NO ESTILO MANAGER !"));
  ASSERT_TRUE(game.waitFor("Pressione o nº e ENTER :"));
  game.keys({"1", "Enter"});
  ASSERT_TRUE(game.waitFor("Digite seu nome:"));
  game.literal("João");
  game.keys({"Enter"});
  game.literal("Equipe Azul");
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Manager João"));
  EXPECT_NE(game.capture().find("Dinheiro            225000"), std::string::npos);
  game.keys({"3", "Enter"});
  EXPECT_EQ(game.waitForExit(), 0);
  EXPECT_TRUE(game.terminalRestored());
  // The last screen stays on display.
  EXPECT_NE(game.capture().find("Sua Escolha : 3"), std::string::npos);
}

}  // namespace
}  // namespace kart
