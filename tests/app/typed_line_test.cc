// Line input of the real binary in a real terminal (tmux), on the name entry
// screen: accented letters and control characters as one cell each, the
// editing keys in the forms that terminals send them, and long pasted text.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace kart {
namespace {

using testing::NeedsTmux;
using testing::PaneCursor;
using testing::TmuxSession;

// The name prompt is written from row 5, column 5; the line starts in column 22.
const std::string kNamePrompt = "    Digite seu nome: ";
const std::string kNameRow = "    Digite seu nome:";  // as captured, without the trailing blank
constexpr int kLineColumn = 22;

// The captured rows, one row left out.
std::vector<std::string> rowsBesides(const std::string& captured, int left) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (int row = 1; start < captured.size(); ++row) {
    std::size_t end = captured.find('\n', start);
    if (end == std::string::npos) end = captured.size();
    if (row != left) rows.push_back(captured.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

class TypedName : public NeedsTmux<> {};

TEST_F(TypedName, AccentedLettersTakeOneCellEach) {
  TmuxSession game;
  ASSERT_TRUE(game.reachNameEntry());
  game.literal("Conceição");
  ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == kNamePrompt + "Conceição"; })) << game.row(5);
  EXPECT_EQ(game.cursor(), (PaneCursor{5, kLineColumn + 9, true}));
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Nome da sua equipe:"));
  game.literal("São João");
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Manager Conceição"));

  // The names in green from columns 48 and 47, and nothing shifted after them.
  const testing::VtInterpreter screen = game.screen();
  EXPECT_EQ(screen.rowText(8).substr(39), "Manager Conceição");
  EXPECT_EQ(screen.rowText(10).substr(39), "Equipe São João");
  EXPECT_EQ(screen.cell(8, 55).character, U'ã');
  EXPECT_EQ(screen.cell(10, 48).character, U'ã');
  EXPECT_EQ(screen.cell(10, 53).character, U'ã');
  const testing::VtColor label = screen.cell(8, 40).foreground;
  const testing::VtColor name = screen.cell(8, 48).foreground;
  EXPECT_NE(name, label);
  EXPECT_EQ(screen.cell(8, 56).foreground, name);
  EXPECT_EQ(screen.cell(10, 54).foreground, name);
  EXPECT_EQ(screen.cell(12, 40).foreground, label);
  EXPECT_EQ(game.row(12).substr(39), "Dinheiro            225000");
}

// Ctrl keys that type a character show its code-page glyph, never the raw
// control byte (which would move the cursor, ring, or switch character sets).
TEST_F(TypedName, ControlCharactersShowAsGlyphs) {
  struct Typed {
    std::string key;  // tmux key name, or raw bytes when it starts with ESC
    std::string glyph;
  };
  const std::vector<Typed> typed = {
      {"C-a", "☺"}, {"C-d", "♦"}, {"C-o", "☼"}, {"C-p", "►"}, {"C-q", "◄"}, {"C-s", "‼"},
      {"C-v", "▬"}, {"C-w", "↨"}, {"C-x", "↑"}, {"C-y", "↓"}, {"C-z", "→"},
      {"\x1b[127;5u", "⌂"},  // Ctrl+Backspace as tmux's extended keys report it
  };
  TmuxSession game;
  ASSERT_TRUE(game.reachNameEntry());
  const std::string before = game.capture(true);
  std::string glyphs = "A";
  game.literal("A");
  for (const Typed& t : typed) {
    if (t.key[0] == '\x1b') {
      game.bytes(t.key);
    } else {
      game.keys({t.key});
    }
    glyphs += t.glyph;
  }
  game.literal("Z");
  glyphs += "Z";
  ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == kNamePrompt + glyphs; })) << game.row(5);
  const int length = static_cast<int>(typed.size()) + 2;
  EXPECT_EQ(game.cursor(), (PaneCursor{5, kLineColumn + length, true}));
  // Every other row exactly as before, colours included.
  EXPECT_EQ(rowsBesides(game.capture(true), 5), rowsBesides(before, 5));

  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Nome da sua equipe:"));
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Sua Escolha :"));
  EXPECT_EQ(game.row(8).substr(39), "Manager " + glyphs);
}

TEST_F(TypedName, CtrlOpenBracketIsEscAndClearsTheLine) {
  TmuxSession game;
  ASSERT_TRUE(game.reachNameEntry());
  game.literal("abc");
  ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == kNamePrompt + "abc"; }));
  game.keys({"C-["});
  const auto cleared = [&] { return game.row(5) == kNameRow && game.cursor().column == kLineColumn; };
  EXPECT_TRUE(game.waitUntil(cleared)) << game.row(5);
}

// The keypad is in application mode while the game runs, so that tmux's
// keypad Enter ends the line (in numeric mode tmux sends a line feed, which
// is Ctrl+J) and the operators type what they show. tmux's own keypad digit
// and point keys are what a keypad with NumLock off sends (SS3 p-y, SS3 n),
// which edit: KP4 is Left and KP. is Del; with NumLock on a terminal sends
// plain digits. Once the game ends the keypad is as it was.
TEST_F(TypedName, KeypadKeysTypeOrEditAndKeypadEnterEndsTheLine) {
  TmuxSession game;
  ASSERT_TRUE(game.reachNameEntry());
  EXPECT_TRUE(game.keypadApplicationMode());
  game.keys({"1", "2", ".", "KP+", "KP-", "KP*", "KP/", "KP4", "KP.", "KP1", "0", "9"});
  ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == kNamePrompt + "12.+-*09"; })) << game.row(5);
  game.keys({"KPEnter"});
  ASSERT_TRUE(game.waitFor("Nome da sua equipe:"));
  game.keys({"KPEnter"});
  ASSERT_TRUE(game.waitFor("Sua Escolha :"));
  EXPECT_EQ(game.row(8).substr(39), "Manager 12.+-*09");
  game.keys({"3", "KPEnter"});
  EXPECT_EQ(game.waitForExit(), 0);
  EXPECT_FALSE(game.keypadApplicationMode());
}

// --- Editing keys ---------------------------------------------------------------

enum Edit {
  Left, Right, Home, End, WordLeft, WordRight, Backspace, Delete, Insert, DeleteToEnd, Tab, Esc
};

// How one terminal sends each editing key: raw bytes, or tmux key names
// (which tmux encodes itself, in the normal cursor-key mode the game leaves).
struct KeyForms {
  const char* name;
  bool tmuxNames;
  std::vector<std::string> sequences;  // indexed by Edit
};
void PrintTo(const KeyForms& c, std::ostream* out) { *out << c.name; }

class EditingKeysInTerminal : public NeedsTmux<::testing::TestWithParam<KeyForms>> {};

// One line edited step by step; after each step the echoed text and the
// cursor (the edit position) are checked.
TEST_P(EditingKeysInTerminal, EditTheEchoedLine) {
  const KeyForms& forms = GetParam();
  struct Step {
    std::vector<Edit> edits;
    std::string typed;  // typed after the edits
    std::string line;
    int position;
  };
  const std::vector<Step> steps = {
      {{}, "abc def", "abc def", 7},
      {{Left, Left}, "", "abc def", 5},
      {{}, "X", "abc dXf", 6},  // overwrite mode at first
      {{Home}, "Z", "Zbc dXf", 1},
      {{End}, "", "Zbc dXf", 7},
      {{WordLeft}, "", "Zbc dXf", 4},
      {{WordLeft}, "", "Zbc dXf", 0},
      {{WordRight}, "", "Zbc dXf", 4},
      {{Insert}, "12", "Zbc 12dXf", 6},
      {{Delete}, "3", "Zbc 123Xf", 7},  // still inserting after Del
      {{Backspace}, "", "Zbc 12Xf", 6},
      {{Right}, "Y", "Zbc 12XY", 8},  // Right ended insert mode
      {{Left, Left}, "", "Zbc 12XY", 6},
      {{DeleteToEnd}, "", "Zbc 12", 6},
      {{Tab}, "q", "Zbc 12  q", 9},
      {{Right}, "", "Zbc 12  q ", 10},  // at the end Right adds a blank
      {{Home, Backspace}, "", "bc 12  q ", 0},  // at 0 it deletes under the cursor
      {{Esc}, "", "", 0},
      {{}, "Ana", "Ana", 3},
  };
  TmuxSession game;
  ASSERT_TRUE(game.reachNameEntry());
  for (const Step& step : steps) {
    for (Edit e : step.edits) {
      const std::string& sequence = forms.sequences[static_cast<std::size_t>(e)];
      if (forms.tmuxNames) {
        game.keys({sequence});
      } else {
        game.bytes(sequence);
      }
    }
    if (!step.typed.empty()) game.literal(step.typed);
    std::string shown = kNamePrompt + step.line;
    shown.erase(shown.find_last_not_of(' ') + 1);
    const PaneCursor cursor{5, kLineColumn + step.position, true};
    ASSERT_TRUE(game.waitUntil([&] { return game.row(5) == shown && game.cursor() == cursor; }))
        << "after the step to \"" << step.line << "\": \"" << game.row(5) << "\", cursor column "
        << game.cursor().column;
  }
  game.keys({"Enter"});
  ASSERT_TRUE(game.waitFor("Nome da sua equipe:"));
  game.keys({"Enter"});
  EXPECT_TRUE(game.waitFor("Manager Ana"));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, EditingKeysInTerminal,
    ::testing::Values(
        KeyForms{"TmuxKeyNames", true,
                 {"Left", "Right", "Home", "End", "C-Left", "C-Right", "BSpace", "DC", "IC", "C-End", "Tab",
                  "Escape"}},
        KeyForms{"XtermNormalCursorKeys", false,
                 {"\x1b[D", "\x1b[C", "\x1b[H", "\x1b[F", "\x1b[1;5D", "\x1b[1;5C", "\x7f", "\x1b[3~",
                  "\x1b[2~", "\x1b[1;5F", "\t", "\x1b"}},
        KeyForms{"XtermApplicationCursorKeys", false,
                 {"\x1bOD", "\x1bOC", "\x1bOH", "\x1bOF", "\x1b[1;5D", "\x1b[1;5C", "\x7f", "\x1b[3~",
                  "\x1b[2~", "\x1b[1;5F", "\t", "\x1b"}},
        KeyForms{"Rxvt", false,
                 {"\x1b[D", "\x1b[C", "\x1b[7~", "\x1b[8~", "\x1bOd", "\x1bOc", "\x7f", "\x1b[3~", "\x1b[2~",
                  "\x1b[8^", "\t", "\x1b"}},
        // st in its numeric keypad mode, before the game's ESC = (or where
        // it is lost): Del, Ins and Ctrl+End are erase and insert sequences.
        KeyForms{"St", false,
                 {"\x1b[D", "\x1b[C", "\x1b[H", "\x1b[4~", "\x1b[1;5D", "\x1b[1;5C", "\x7f", "\x1b[P",
                  "\x1b[4h", "\x1b[J", "\t", "\x1b"}},
        // The PC's Ctrl equivalents; raw mode must let every one through
        // (Ctrl+\ is SIGQUIT, Ctrl+U and Ctrl+R line editing otherwise).
        KeyForms{"CtrlKeys", false,
                 {"\x1d", "\x1c", "\x0b", "\x0e", "\x02", "\x06", "\x08", "\x1b[3~", "\x12", "\x05", "\x09",
                  "\x15"}}),
    testing::CaseName());

// --- Pasted text -----------------------------------------------------------------

// A text whose characters tell where they came from: a digit every tenth.
std::string pasteText(std::size_t length) {
  std::string s;
  for (std::size_t i = 0; i < length; ++i) {
    s += i % 10 == 0 ? static_cast<char>('0' + i / 10 % 10) : static_cast<char>('a' + i % 26);
  }
  return s;
}

// The echoed line, read back from rows 5 to 8 (59 cells, then 80 a row).
std::string echoedLine(TmuxSession& game) {
  std::string line = game.row(5);
  line = line.size() > kNamePrompt.size() ? line.substr(kNamePrompt.size()) : "";
  for (int r = 6; r <= 8; ++r) line += game.row(r);
  return line;
}

struct Paste {
  const char* name;
  bool bracketed;
};
void PrintTo(const Paste& c, std::ostream* out) { *out << c.name; }

class PastedText : public NeedsTmux<::testing::TestWithParam<Paste>> {};

// Pasted characters arrive together and are taken in runs of up to 16; the
// run that reaches 255 characters is typed up to the limit, so a long paste
// keeps exactly its first 255 characters.
TEST_P(PastedText, IsCutAt255Characters) {
  TmuxSession game;
  ASSERT_TRUE(game.reachNameEntry());

  const std::string fits = pasteText(255);
  game.paste(fits, GetParam().bracketed);
  ASSERT_TRUE(game.waitUntil([&] { return echoedLine(game) == fits; })) << echoedLine(game);
  EXPECT_EQ(game.cursor(), (PaneCursor{8, 37, true}));
  game.literal("x");  // one more is refused
  game.keys({"BSpace"});
  const std::string shortened = fits.substr(0, 254);
  ASSERT_TRUE(game.waitUntil([&] { return echoedLine(game) == shortened; })) << echoedLine(game);

  game.keys({"Escape"});
  ASSERT_TRUE(game.waitUntil([&] { return echoedLine(game).empty(); }));
  const std::string tooLong = pasteText(300);
  game.paste(tooLong, GetParam().bracketed);
  // Keys are taken in order: once Home has moved the cursor, the paste is all in.
  game.keys({"Home"});
  ASSERT_TRUE(game.waitUntil([&] { return game.cursor() == PaneCursor{5, kLineColumn, true}; }));
  const std::string line = echoedLine(game);
  EXPECT_EQ(line, tooLong.substr(0, 255));

  game.keys({"Enter"});
  EXPECT_TRUE(game.waitFor("Nome da sua equipe:"));
}

INSTANTIATE_TEST_SUITE_P(Modes, PastedText,
                         ::testing::Values(Paste{"Plain", false}, Paste{"Bracketed", true}),
                         testing::CaseName());

}  // namespace
}  // namespace kart
