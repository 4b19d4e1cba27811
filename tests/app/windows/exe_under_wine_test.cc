// The Windows program, run under Wine in a real terminal (tmux), as a player
// would: its screens cell- and colour-exact against the golden screens, a
// typed name with accents and the editing keys, the break, a career kept
// across runs, and piped answers. Run where KART_WINDOWS_EXE names the
// cross-built kartovenza.exe (.ci/run's windows stage); skipped elsewhere.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_folder.h"
#include "support/tmux_session.h"

namespace kart {
namespace {

using testing::TmuxSession;
using testing::VtColor;

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

const char* windowsExe() { return std::getenv("KART_WINDOWS_EXE"); }

// A Unix path as Wine's drive Z: names it.
std::string windowsPath(const std::string& path) {
  std::string out = "Z:" + path;
  for (char& c : out) c = c == '/' ? '\\' : c;
  return out;
}

// The game under Wine. Through cmd /c, the console is shared as when the
// game is typed at a prompt, so a refusal ends at once rather than waiting
// for a key, as in a window of its own.
TmuxSession::Options underWine(const std::string& arguments = "", const std::string& input = "",
                               bool fromAPrompt = false) {
  TmuxSession::Options options;
  options.program = fromAPrompt ? "wine cmd /c " + quoted(windowsPath(windowsExe())) : "wine " + quoted(windowsExe());
  options.arguments = arguments;
  options.input = input;
  // The prefix and its wineserver are CI's, started before the tests.
  options.environment = "WINEDEBUG=-all";
  return options;
}

class ExeUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (windowsExe() == nullptr) GTEST_SKIP() << "KART_WINDOWS_EXE is not set";
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// The PC colour of a colour Wine wrote: its 16 ANSI colours, in their own
// order (red 1, blue 4), the terminal's defaults for light grey on black.
int pcColor(const VtColor& color, int byDefault) {
  if (color.kind == VtColor::Kind::Default) return byDefault;
  if (color.kind != VtColor::Kind::Ansi) return -1;
  const int n = color.value;
  return (n & 8) | ((n & 1) << 2) | (n & 2) | ((n & 4) >> 2);
}

// The pane in the golden screens' form (tests/support/golden.cc).
std::string describePane(TmuxSession& game) {
  const testing::VtInterpreter pane = game.screen(true);
  std::string text;
  std::string colours;
  std::string backgrounds;
  for (int row = 1; row <= 25; ++row) {
    text += "|";
    colours += "|";
    for (int column = 1; column <= 80; ++column) {
      const testing::VtCell& cell = pane.cell(row, column);
      char32_t c = cell.character;
      std::string utf8;
      if (c < 0x80) {
        utf8 = static_cast<char>(c);
      } else if (c < 0x800) {
        utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      } else {
        utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
      }
      text += utf8;
      const int foreground = pcColor(cell.foreground, 7);
      colours += foreground < 0 ? '?' : "0123456789abcdef"[foreground];
      const int background = pcColor(cell.background, 0);
      if (background != 0) {
        backgrounds += "cell " + std::to_string(row) + "," + std::to_string(column) + " background " +
                       std::to_string(background) + "\n";
      }
    }
    text += "|\n";
    colours += "|\n";
  }
  const testing::PaneCursor cursor = game.cursor();
  return text + "colours (foreground; background is black unless listed)\n" + colours + backgrounds + "cursor " +
         std::to_string(cursor.row) + "," + std::to_string(cursor.column) + (cursor.visible ? " shown" : " hidden") +
         "\n";
}

std::string golden(const std::string& name) {
  std::ifstream in(std::string(KART_GOLDEN_DIR) + "/" + name + ".txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Compares the pane with a golden screen, line by line, once the pane has
// settled on it (Wine draws a frame in more than one write).
::testing::AssertionResult paneMatches(TmuxSession& game, const std::string& name) {
  const std::string want = golden(name);
  std::string got;
  game.waitUntil([&] { return (got = describePane(game)) == want; }, std::chrono::milliseconds(3000));
  if (got == want) return ::testing::AssertionSuccess();
  std::istringstream w(want), g(got);
  std::string wl, gl;
  for (int line = 1; std::getline(w, wl); ++line) {
    if (!std::getline(g, gl)) gl = "<missing>";
    if (wl != gl) {
      return ::testing::AssertionFailure() << name << ": line " << line << " differs\n  want " << wl << "\n  got  "
                                           << gl << "\nwhole pane:\n" << got;
    }
  }
  return ::testing::AssertionFailure() << name << ": more lines than the golden screen\n" << got;
}

TEST_F(ExeUnderWine, TheTitleMainMenuTeamMenuAndShopAreTheGoldenScreens) {
  TmuxSession game(underWine());
  ASSERT_TRUE(game.reachTitleMenu()) << game.capture();
  EXPECT_TRUE(paneMatches(game, "menus_title"));
  game.keys({"1", "Enter"});
  ASSERT_TRUE(game.waitFor("Digite seu nome:")) << game.capture();
  // Accents, and the editing keys: Home, Delete, End, Backspace, Left. Wine
  // reads Home and End only in xterm's form, not tmux's own (CSI 1 ~, CSI 4 ~).
  game.literal("xConceiçãoo");
  game.bytes("\x1b[H");
  game.keys({"Delete"});
  game.bytes("\x1b[F");
  game.keys({"BSpace", "Left", "Right"});
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Nome da sua equipe:")) << game.capture();
  game.literal("Equipe Azul");
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Sua Escolha :")) << game.capture();
  EXPECT_TRUE(paneMatches(game, "menus_main"));
  game.keys({"2", "Enter"});
  ASSERT_TRUE(game.waitFor("Digite o nº de sua escolha :")) << game.capture();
  EXPECT_TRUE(paneMatches(game, "team_menu"));
  game.keys({"1", "Enter"});
  ASSERT_TRUE(game.waitFor("Digite o nº do item :")) << game.capture();
  EXPECT_TRUE(paneMatches(game, "team_parts_shop"));
  game.literal("100");
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Digite o nº de sua escolha :")) << game.capture();
  game.keys({"4", "Enter"});
  ASSERT_TRUE(game.waitFor("Sua Escolha :")) << game.capture();
  game.keys({"3", "Enter"});
  EXPECT_EQ(game.waitForExit(), 0) << game.errors();
}

TEST_F(ExeUnderWine, CtrlCIsTheBreakAndEndsWithStatusZero) {
  TmuxSession game(underWine());
  ASSERT_TRUE(game.reachTitleMenu()) << game.capture();
  game.keys({"C-c"});
  EXPECT_TRUE(game.waitFor("Hit any key to return to system")) << game.capture();
  EXPECT_NE(game.row(22).find("*Break*"), std::string::npos) << game.capture();
  // Keys in the brief delay after the message are thrown away.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  game.keys({"x"});
  EXPECT_EQ(game.waitForExit(), 0) << game.errors();
}

TEST_F(ExeUnderWine, ACareerIsKeptAcrossRunsRefusedToASecondGameAndPlayedFromAPipe) {
  testing::ScratchFolder folder;
  const std::string career = "--career " + quoted(windowsPath(folder / "carreira-ç.txt"));
  {
    TmuxSession game(underWine(career));
    ASSERT_TRUE(game.reachMainMenu("Conceição", "Equipe Azul")) << game.capture();
    TmuxSession second(underWine(career, "", true));
    EXPECT_EQ(second.waitForExit(), 2);
    EXPECT_NE(second.errors().find("in use by another game"), std::string::npos) << second.errors();
    game.keys({"3", "Enter"});
    EXPECT_EQ(game.waitForExit(), 0) << game.errors();
  }
  {
    TmuxSession again(underWine(career));
    ASSERT_TRUE(again.waitFor("Sua Escolha :")) << again.capture();
    EXPECT_NE(again.capture().find("Manager Conceição"), std::string::npos) << again.capture();
    again.keys({"3", "Enter"});
    EXPECT_EQ(again.waitForExit(), 0) << again.errors();
  }
  // Answers from a file and the screen to a file, as on Linux: the
  // renderer's bytes.
  std::ofstream(folder / "answers.txt", std::ios::binary) << "3\n";
  TmuxSession piped(underWine(career, "<" + quoted(folder / "answers.txt") + " >" + quoted(folder / "screen.txt")));
  EXPECT_EQ(piped.waitForExit(), 0) << piped.errors();
  std::ifstream screen(folder / "screen.txt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(screen)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("Sua Escolha :"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Concei\xc3\xa7\xc3\xa3o"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b["), std::string::npos);
}

// The zip's Kartovenza.cmd, beside the exe as the zip has it, keeps the
// career under the user's application data.
TEST_F(ExeUnderWine, TheZipsCmdKeepsTheCareerUnderTheApplicationData) {
  testing::ScratchFolder folder;
  std::filesystem::copy_file(windowsExe(), folder / "kartovenza.exe");
  std::filesystem::copy_file(std::string(KART_SOURCE_DIR) + "/packaging/windows/Kartovenza.cmd",
                             folder / "Kartovenza.cmd");
  // Wine names the user's folder after the Unix account.
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  ASSERT_NE(std::getenv("WINEPREFIX"), nullptr);
  const std::string kept = std::string(std::getenv("WINEPREFIX")) + "/drive_c/users/" + account->pw_name +
                           "/AppData/Roaming/Kartovenza/kartovenza.txt";
  std::filesystem::remove(kept);
  TmuxSession::Options options = underWine();
  options.program = "wine cmd /c " + quoted(windowsPath(folder / "Kartovenza.cmd"));
  TmuxSession game(options);
  ASSERT_TRUE(game.reachMainMenu("Ana", "Azul")) << game.capture();
  game.keys({"3", "Enter"});
  EXPECT_EQ(game.waitForExit(), 0) << game.errors();
  std::ifstream career(kept);
  const std::string text((std::istreambuf_iterator<char>(career)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Kartovenza career"), std::string::npos) << kept;
  std::filesystem::remove(kept);
}

TEST_F(ExeUnderWine, ACareerFileThatCannotBeKeptIsRefusedAsOnLinux) {
  testing::ScratchFolder folder;
  std::ofstream(folder / "read-only.txt") << "";
  // Wine shows a file without write permission as read-only.
  std::filesystem::permissions(folder / "read-only.txt", std::filesystem::perms::owner_read);
  std::filesystem::create_directory(folder / "a-folder");
  const struct {
    std::string file;
    std::string told;
  } cases[] = {
      {folder / "read-only.txt", "read-only"},
      {folder / "a-folder", "not a regular file"},
      {folder / "no-such-folder/new.txt", ": "},
  };
  for (const auto& c : cases) {
    TmuxSession game(underWine("--career " + quoted(windowsPath(c.file)), "", true));
    EXPECT_EQ(game.waitForExit(), 2) << c.file;
    EXPECT_NE(game.errors().find(c.told), std::string::npos) << game.errors();
  }
}

}  // namespace
}  // namespace kart
