// A career saved in a file, in a real terminal (tmux): play a race with
// --career, close the terminal in the middle of the next one, start again,
// and the main menu shows the same figures.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/scratch_folder.h"
#include "support/tmux_session.h"

namespace kart {
namespace {

namespace fs = std::filesystem;
using testing::NeedsTmux;
using testing::TmuxSession;

class CareerInTerminal : public NeedsTmux<> {
 protected:
  TmuxSession::Options withCareer() const {
    TmuxSession::Options options;
    options.arguments = "--career '" + folder + "/k.txt'";
    options.jobControl = false;  // a shell with job control gives up when its terminal goes
    return options;
  }

  // The main menu's figures: rows 8 to 18 from column 40.
  static std::string figures(TmuxSession& game) {
    std::string out;
    for (int row = 8; row <= 18; ++row) {
      const std::string text = game.row(row);
      out += (text.size() > 39 ? text.substr(39) : "") + "\n";
    }
    return out;
  }

  testing::ScratchFolder scratch;
  std::string folder = scratch.path();
};

TEST_F(CareerInTerminal, SurvivesAClosedTerminal) {
  std::string afterRace;
  {
    TmuxSession game(withCareer());
    ASSERT_TRUE(game.reachMainMenu("Zé", "Azul")) << game.capture() << game.errors();
    EXPECT_TRUE(fs::exists(folder + "/k.txt"));
    // Race, confirmation, stops, tyres: line inputs, which take typed-ahead keys.
    game.keys({"1", "Enter", "1", "Enter", "2", "Enter", "1", "Enter"});
    // An Enter ends each pause and key wait of the race, each typed once the
    // screen has changed since the one before, so that it arrives during the
    // next wait (an Enter left over would only redraw the main menu), until
    // the main menu shows the prize in the money.
    auto backAtMainMenu = [](const std::string& screen) {
      return screen.find("Sua Escolha :") != std::string::npos &&
             screen.find("Dinheiro            225000") == std::string::npos;
    };
    std::string screen = game.capture();
    ASSERT_TRUE(game.waitUntil(
        [&] {
          if (backAtMainMenu(screen)) return true;
          const std::string before = screen;
          game.keys({"Enter"});
          // A pause that ends by itself changes the screen too.
          game.waitUntil([&] { return (screen = game.capture()) != before; }, std::chrono::seconds(5));
          return false;
        },
        std::chrono::seconds(40)))
        << game.capture();
    // Settled: no Enter is left to redraw it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    afterRace = figures(game);
    EXPECT_NE(afterRace.find("Zé"), std::string::npos);

    game.keys({"1", "Enter"});
    ASSERT_TRUE(game.waitFor("Deseja ir para a corrida ?"));
    game.keys({"1", "Enter"});
    ASSERT_TRUE(game.waitFor("Quantas ?"));
    game.closePane();
    ASSERT_TRUE(game.waitForExit().has_value());
  }

  TmuxSession again(withCareer());
  ASSERT_TRUE(again.waitFor("Sua Escolha :")) << again.capture() << again.errors();
  EXPECT_EQ(figures(again), afterRace);
  again.keys({"3", "Enter"});
  EXPECT_EQ(again.waitForExit(), 0) << again.errors();
}

}  // namespace
}  // namespace kart
