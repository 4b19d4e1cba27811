// The renderer's output is played on a small VT terminal and must reproduce
// the screen: every cell, colour and the cursor, with only small outputs for
// small changes and nothing that could scroll or confuse a terminal.
#include "console/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

#include "console/device_policy.h"
#include "support/vt_interpreter.h"

namespace kart {
namespace {

using testing::VtColor;
using testing::VtInterpreter;

// The colours a PC colour must come out as, written out per mode from the
// CGA table rather than derived from the renderer's own tables.
VtColor expectedColor(ColorMode mode, int pc) {
  // 16 colours: PC 1 blue is SGR 34 (ANSI 4), PC 4 red is SGR 31 (ANSI 1).
  static constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  static constexpr int kPalette[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  static constexpr int kRgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                      {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                      {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  switch (mode) {
    case ColorMode::Standard16: return VtColor::ansi(kAnsi[pc]);
    case ColorMode::Palette256: return VtColor::palette(kPalette[pc]);
    case ColorMode::TrueColor: return VtColor::rgb(kRgb[pc][0], kRgb[pc][1], kRgb[pc][2]);
    case ColorMode::NoColor: return VtColor{};  // the terminal's own, background included
  }
  return {};
}

// Checks that the terminal shows the screen in its top-left 80x25 cells.
void expectShows(const VtInterpreter& vt, const TextScreen& screen, ColorMode mode) {
  int mismatches = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ScreenCell want = screen.displayCell(row, column);
      const testing::VtCell& got = vt.cell(row, column);
      const bool same = got.character == cp850ToUnicode(want.character) &&
                        got.foreground == expectedColor(mode, want.foreground) &&
                        got.background == expectedColor(mode, want.background) && got.blink == want.blink;
      if (!same && ++mismatches <= 5) {
        ADD_FAILURE() << "cell " << row << "," << column << ": character U+" << std::hex
                      << static_cast<int>(got.character) << " for byte " << static_cast<int>(want.character)
                      << std::dec << ", colours " << want.foreground << " on " << want.background;
      }
    }
  }
  EXPECT_EQ(vt.cursorVisible(), screen.cursorShown());
  if (screen.cursorShown()) {
    EXPECT_EQ(vt.cursorRow(), screen.cursorRow());
    EXPECT_EQ(vt.cursorColumn(), std::min(screen.cursorColumn(), kColumns));
  }
  EXPECT_EQ(vt.scrolls(), 0);
  EXPECT_TRUE(vt.unknown().empty()) << vt.unknown().front();
}

// A screen that uses every character and every colour pair, with blink.
TextScreen colorfulScreen() {
  TextScreen s;
  int n = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column, ++n) {
      s.moveCursor(row, column);
      s.setColors(static_cast<Color>(n % 16), static_cast<Color>((n / 16) % 8), n % 37 == 0);
      s.putChar(static_cast<std::uint8_t>(n % 256));
    }
  }
  return s;
}

class RendererModes : public ::testing::TestWithParam<ColorMode> {};

// Whether the terminal's erase takes the background in force: the VT
// interpreter's does; a terminal whose erase leaves its own default colours
// is modelled by dropping the erase, so that only what is written shows.
struct Terminal {
  const char* name;
  EraseFill erase;
};
void PrintTo(const Terminal& t, std::ostream* out) { *out << t.name; }
constexpr Terminal kBce{"Bce", EraseFill::CurrentBackground};
constexpr Terminal kNoBce{"NoBce", EraseFill::DefaultBackground};

void feedAs(const Terminal& terminal, VtInterpreter& vt, std::string out) {
  if (terminal.erase == EraseFill::DefaultBackground) {
    for (std::size_t at; (at = out.find("\x1b[2J")) != std::string::npos;) out.erase(at, 4);
  }
  vt.feed(out);
}

class FirstFrame : public ::testing::TestWithParam<std::tuple<ColorMode, Terminal>> {
 protected:
  ColorMode mode() const { return std::get<0>(GetParam()); }
  const Terminal& terminal() const { return std::get<1>(GetParam()); }
  Renderer renderer() const { return Renderer(mode(), CursorStyle::Decscusr, terminal().erase); }
};

// Every character and colour pair, spaces in every colour and blinking among
// them: only the blank the erase leaves (a space, light grey on black) may be
// left out, and the window shows every cell exactly, colours included.
TEST_P(FirstFrame, ShowsEveryCharacterAndColor) {
  const TextScreen screen = colorfulScreen();
  Renderer r = renderer();
  VtInterpreter vt(25, 80);
  feedAs(terminal(), vt, r.render(screen));
  expectShows(vt, screen, mode());
}

// A screen of a few words, as the opening's: on a bce terminal the erase
// does the blanks, on any other every cell is written; either way the
// window shows the screen cell for cell, and later diffs stay in step.
TEST_P(FirstFrame, ASparseScreenAndTheDiffsAfterIt) {
  TextScreen screen;
  screen.moveCursor(8, 9);
  screen.printText("@@ @  @@ @@", false);
  screen.moveCursor(12, 10);
  screen.setColors(Color::Yellow, Color::Black);
  screen.printText("  ", false);  // blanks in another colour: written, as any cell
  screen.setColors(Color::LightGrey, Color::Blue);
  screen.printText("azul", false);
  screen.showCursor(false);
  Renderer r = renderer();
  VtInterpreter vt(25, 80);
  const std::string first = r.render(screen);
  feedAs(terminal(), vt, first);
  expectShows(vt, screen, mode());
  if (terminal().erase == EraseFill::CurrentBackground) {
    EXPECT_LT(first.size(), 200u) << ::testing::PrintToString(first);
  } else {
    EXPECT_GT(first.size(), 2000u);  // 2000 cells, each written
  }
  screen.moveCursor(8, 1);
  screen.printText("ab", false);
  screen.moveCursor(12, 10);
  screen.printText("x", false);
  vt.feed(r.render(screen));
  expectShows(vt, screen, mode());
}

INSTANTIATE_TEST_SUITE_P(AllModes, FirstFrame,
                         ::testing::Combine(::testing::Values(ColorMode::Standard16, ColorMode::Palette256,
                                                              ColorMode::TrueColor, ColorMode::NoColor),
                                            ::testing::Values(kBce, kNoBce)));

// The bytes of the two: the bce frame is the erase and then only the cells
// that are not the erase's blank.
TEST(FirstFrame, OnABceTerminalOnlyWhatIsNotBlankIsWritten) {
  TextScreen screen;
  screen.moveCursor(3, 5);
  screen.setColors(Color::Green, Color::Black);
  screen.printText("Bem-vindo", false);
  screen.showCursor(false);
  EXPECT_EQ(Renderer(ColorMode::Standard16, CursorStyle::Decscusr, EraseFill::CurrentBackground).render(screen),
            "\x1b[0;37;40m\x1b[H\x1b[2J\x1b[3;5H\x1b[32mBem-vindo\x1b[?25l");
  const std::string full = Renderer(ColorMode::Standard16).render(screen);
  EXPECT_EQ(std::count(full.begin(), full.end(), ' '), 80 * 25 - 9);
}

// Where the erase paints the background in force, blanks that replace old
// text are cleared with an erase when that is shorter: ECH inside a line, EL
// to its end, ED to the end of the screen, each in the blank's own colours;
// the terminal then holds exactly the screen. Elsewhere blanks are written.
TEST(Renderer, OldTextIsErasedWhereTheEraseFillsInTheBackground) {
  auto text = [](TextScreen& screen, int row, int column, std::string_view words, Color background = Color::Black) {
    screen.moveCursor(row, column);
    screen.setColors(Color::LightGrey, background);
    screen.printText(Text(words.begin(), words.end()), false);
  };
  TextScreen before;
  before.showCursor(false);
  for (int row = 2; row <= 24; row += 2) text(before, row, 1, "Uma linha de texto longa o bastante para que apaga-la compense");
  text(before, 25, 10, "Rodape");

  struct Case {
    const char* name;
    std::function<void(TextScreen&)> change;
    std::string_view erase;  // the erase the change takes on a bce terminal
  };
  const Case cases[] = {
      {"EndOfALine", [&](TextScreen& s) { text(s, 4, 10, std::string(70, ' ')); }, "\x1b[K"},
      {"InsideALine", [&](TextScreen& s) { text(s, 6, 5, std::string(40, ' ')); }, "\x1b[40X"},
      {"StartOfALine", [&](TextScreen& s) { text(s, 10, 1, std::string(30, ' ')); }, "\x1b[1K"},
      {"RestOfTheScreen", [](TextScreen& s) { s.clearScreen(); }, "\x1b[J"},
      {"InABlue", [&](TextScreen& s) { text(s, 8, 1, std::string(80, ' '), Color::Blue); }, "\x1b[44m\x1b[K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen after = before;
    c.change(after);
    for (const Terminal& terminal : {kBce, kNoBce}) {
      Renderer r(ColorMode::Standard16, CursorStyle::Decscusr, terminal.erase);
      VtInterpreter vt(25, 80);
      feedAs(terminal, vt, r.render(before));
      const std::string out = r.render(after);
      vt.feed(out);
      expectShows(vt, after, ColorMode::Standard16);
      EXPECT_TRUE(vt.unknown().empty());
      const bool erased = out.find("\x1b[K") != std::string::npos || out.find("\x1b[1K") != std::string::npos ||
                          out.find("\x1b[J") != std::string::npos || out.find('X') != std::string::npos;
      if (terminal.erase == EraseFill::CurrentBackground) {
        EXPECT_NE(out.find(c.erase), std::string::npos) << ::testing::PrintToString(out);
        EXPECT_LT(out.size(), 40u) << ::testing::PrintToString(out);
      } else {
        EXPECT_FALSE(erased) << ::testing::PrintToString(out);
      }
    }
  }
}

// A screen that changes nearly everywhere is cleared and drawn where that is
// shorter than writing its changes: in the commonest blank of the new screen.
TEST(Renderer, AScreenChangedEverywhereIsClearedThenDrawn) {
  TextScreen before;
  before.showCursor(false);
  before.setColors(Color::Yellow, Color::Blue);
  for (int row = 1; row <= 25; ++row) {
    before.moveCursor(row, 1);
    before.printText(Text(79, static_cast<std::uint8_t>('a' + row % 26)), false);
  }
  TextScreen after;
  after.showCursor(false);
  after.setColors(Color::Green, Color::Black);
  after.clearScreen();
  after.moveCursor(12, 30);
  after.printText("Manager Ana"_cp, false);
  for (const Terminal& terminal : {kBce, kNoBce}) {
    SCOPED_TRACE(terminal.name);
    Renderer r(ColorMode::Standard16, CursorStyle::Decscusr, terminal.erase);
    VtInterpreter vt(25, 80);
    feedAs(terminal, vt, r.render(before));
    const std::string out = r.render(after);
    vt.feed(out);
    expectShows(vt, after, ColorMode::Standard16);
    if (terminal.erase == EraseFill::CurrentBackground) {
      EXPECT_NE(out.find("\x1b[J"), std::string::npos) << ::testing::PrintToString(out);
      EXPECT_LT(out.size(), 40u) << ::testing::PrintToString(out);
    }
  }
}

// A prompt above a blank rest that changes further down: the erase of the
// rest starts right after the prompt's text, where the cursor is, and the
// cursor needs no move back up.
TEST(Renderer, TheBlankRestIsErasedFromWhereThePromptEnds) {
  TextScreen before;
  for (int row = 12; row <= 25; ++row) {
    before.moveCursor(row, 1);
    before.printText("Uma linha de texto"_cp, false);
  }
  before.showCursor(false);
  TextScreen after = before;
  after.clearScreen();
  after.moveCursor(10, 5);
  after.printText("Sua escolha : "_cp, false);
  after.showCursor(true);
  Renderer r(ColorMode::Standard16, CursorStyle::Decscusr, EraseFill::CurrentBackground);
  VtInterpreter vt(25, 80);
  feedAs(kBce, vt, r.render(before));
  const std::string out = r.render(after);
  vt.feed(out);
  expectShows(vt, after, ColorMode::Standard16);
  EXPECT_EQ(out.substr(0, out.find("\x1b[3 q")), "\x1b[10;5HSua escolha :\x1b[J ") << ::testing::PrintToString(out);
}

// In a window larger than the screen an erase to the end of the line or the
// screen would paint beyond it: only a black one is used there, and ECH,
// which stops at the screen's edge, for another colour.
TEST(Renderer, BeyondTheScreenAnEraseLeavesTheWindowBlack) {
  TextScreen before;
  before.showCursor(false);
  before.moveCursor(8, 1);
  before.printText(Text(80, 'x'), false);
  TextScreen after = before;
  after.moveCursor(8, 1);
  after.setColors(Color::LightGrey, Color::Blue);
  after.printText(Text(80, ' '), false);
  Renderer r(ColorMode::Standard16, CursorStyle::Decscusr, EraseFill::CurrentBackground);
  r.setWindowSize(30, 100);
  VtInterpreter vt(30, 100);
  vt.feed(r.render(before));
  const std::string out = r.render(after);
  vt.feed(out);
  expectShows(vt, after, ColorMode::Standard16);
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_NE(out.find("\x1b[80X"), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_EQ(vt.cell(8, 81).background, VtColor::ansi(0));
}

TEST_P(RendererModes, FullRepaintReproducesEveryCharacterAndColor) {
  const TextScreen screen = colorfulScreen();
  Renderer renderer(GetParam());
  VtInterpreter vt(30, 100);  // a larger window: the screen sits top-left
  vt.feed(renderer.render(screen));
  expectShows(vt, screen, GetParam());
  // The rest of the window was cleared to black, not to the default colour.
  EXPECT_EQ(vt.cell(30, 100).background, expectedColor(GetParam(), 0));
  EXPECT_EQ(vt.cell(10, 81).character, U' ');
}

// Where the erase paints black, what lies beyond the screen is left to it.
TEST_P(RendererModes, OnABceTerminalTheWindowBeyondTheScreenIsLeftToTheErase) {
  TextScreen screen;
  screen.moveCursor(3, 5);
  screen.printText("Bem-vindo", false);
  Renderer renderer(GetParam(), CursorStyle::Decscusr, EraseFill::CurrentBackground);
  renderer.setWindowSize(30, 100);
  const std::string out = renderer.render(screen);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 0) << ::testing::PrintToString(out);
  VtInterpreter vt(30, 100);
  vt.feed(out);
  expectShows(vt, screen, GetParam());
  EXPECT_EQ(vt.cell(30, 100).background, expectedColor(GetParam(), 0));
  EXPECT_EQ(vt.cell(10, 81).background, expectedColor(GetParam(), 0));
}

INSTANTIATE_TEST_SUITE_P(AllModes, RendererModes,
                         ::testing::Values(ColorMode::Standard16, ColorMode::Palette256, ColorMode::TrueColor,
                                           ColorMode::NoColor));

// A terminal without background colour erase (GNU screen by default) fills
// an erased window with its own default background: modelled by leaving the
// erase out. What lies beyond the 80x25 screen must still come out black.
TEST_P(RendererModes, LargerWindowIsBlackBeyondTheScreenWithoutRelyingOnErase) {
  TextScreen screen;
  screen.moveCursor(3, 5);
  screen.printText("Bem-vindo", false);
  Renderer renderer(GetParam());
  renderer.setWindowSize(30, 100);
  std::string out = renderer.render(screen);
  const std::size_t erase = out.find("\x1b[2J");
  ASSERT_NE(erase, std::string::npos);
  out.erase(erase, 4);
  VtInterpreter vt(30, 100);
  vt.feed(out);
  expectShows(vt, screen, GetParam());
  for (int row = 1; row <= 30; ++row) {
    for (int column = row <= kRows ? kColumns + 1 : 1; column <= 100; ++column) {
      ASSERT_EQ(vt.cell(row, column).background, expectedColor(GetParam(), 0)) << row << "," << column;
      ASSERT_EQ(vt.cell(row, column).character, U' ') << row << "," << column;
    }
  }
  // Only the full repaint paints beyond the screen; a diff stays small.
  screen.putChar('!');
  EXPECT_LE(renderer.render(screen).size(), 10u);
}

TEST(Renderer, SendsNoControlByteButEscCrLfBackspaceAndTheGlyphsOfControlCharacters) {
  const std::string out = Renderer().render(colorfulScreen());
  for (unsigned char b : out) {
    const bool allowed = b >= 0x20 || b == 0x1B || b == '\r' || b == '\n' || b == '\b';
    ASSERT_TRUE(allowed && b != 0x7F) << "byte " << static_cast<int>(b);
  }
  // Control characters show as their PC glyphs: byte 1 as U+263A, 127 as U+2302.
  EXPECT_NE(out.find("\xE2\x98\xBA"), std::string::npos);
  EXPECT_NE(out.find("\xE2\x8C\x82"), std::string::npos);
}

TEST(Renderer, BlackBackgroundIsAlwaysExplicit) {
  TextScreen screen;
  screen.clearScreen();
  VtInterpreter vt(25, 80);
  vt.feed(Renderer().render(screen));
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_EQ(vt.cell(row, column).background, VtColor::ansi(0)) << row << "," << column;
    }
  }
}

TEST(Renderer, UnchangedScreenSendsNothingAndOneCellChangeIsSmall) {
  TextScreen screen;
  screen.moveCursor(5, 10);
  screen.printText("Dinheiro", false);
  Renderer renderer;
  VtInterpreter vt(25, 80);
  vt.feed(renderer.render(screen));
  EXPECT_EQ(renderer.render(screen), "");

  screen.moveCursor(12, 40);
  screen.putChar('x');
  const std::string out = renderer.render(screen);
  EXPECT_LE(out.size(), 10u) << out;  // a move and the character
  vt.feed(out);
  expectShows(vt, screen, ColorMode::Standard16);

  // A colour change of one cell adds one short SGR, and none for the next cell
  // in the same colours.
  screen.setColors(Color::Green, Color::Black);
  screen.moveCursor(12, 41);
  screen.printText("ab", false);
  const std::string colored = renderer.render(screen);
  EXPECT_LE(colored.size(), 8u) << colored;  // CSI 32 m, a, b
  vt.feed(colored);
  expectShows(vt, screen, ColorMode::Standard16);
}

TEST(Renderer, TypingEchoNeedsNoCursorMove) {
  TextScreen screen;
  screen.moveCursor(10, 5);
  screen.printText("Digite seu nome: ", false);
  screen.showCursor(true);
  Renderer renderer;
  VtInterpreter vt(25, 80);
  vt.feed(renderer.render(screen));
  screen.putChar('A');
  const std::string out = renderer.render(screen);
  EXPECT_EQ(out, "A");
  vt.feed(out);
  expectShows(vt, screen, ColorMode::Standard16);
}

TEST(Renderer, BottomRightCellNeverScrolls) {
  TextScreen screen;
  Renderer renderer;
  VtInterpreter vt(25, 80);  // exactly the screen's size, autowrap on
  vt.feed(renderer.render(screen));
  screen.moveCursor(25, 80);
  screen.putChar('Z');
  screen.moveCursor(1, 1);
  screen.putChar('A');
  screen.showCursor(true);
  vt.feed(renderer.render(screen));
  expectShows(vt, screen, ColorMode::Standard16);
  // Full rows everywhere, the last one included.
  for (int row = 1; row <= kRows; ++row) {
    screen.moveCursor(row, 1);
    screen.printText(Text(80, static_cast<char>('a' + row % 26)), false);
  }
  vt.feed(renderer.render(screen));
  expectShows(vt, screen, ColorMode::Standard16);
}

TEST(Renderer, CursorVisibilityPositionAndShape) {
  TextScreen screen;
  Renderer renderer;
  VtInterpreter vt(25, 80);
  vt.feed(renderer.render(screen));
  EXPECT_FALSE(vt.cursorVisible());

  screen.moveCursor(7, 12);
  screen.showCursor(true);
  vt.feed(renderer.render(screen));
  EXPECT_TRUE(vt.cursorVisible());
  EXPECT_EQ(vt.cursorShape(), 3);  // blinking underline
  EXPECT_EQ(vt.cursorRow(), 7);
  EXPECT_EQ(vt.cursorColumn(), 12);

  screen.setCursorShape(CursorShape::HalfBlock);
  vt.feed(renderer.render(screen));
  EXPECT_EQ(vt.cursorShape(), 1);  // blinking block for insert mode

  // A full row: the cursor stays on column 80.
  screen.moveCursor(7, 80);
  screen.putChar('x');
  vt.feed(renderer.render(screen));
  EXPECT_EQ(vt.cursorRow(), 7);
  EXPECT_EQ(vt.cursorColumn(), 80);

  screen.showCursor(false);
  vt.feed(renderer.render(screen));
  EXPECT_FALSE(vt.cursorVisible());
  EXPECT_TRUE(vt.unknown().empty());
}

TEST(Renderer, LinuxConsoleGetsItsOwnCursorShapes) {
  TextScreen screen;
  screen.showCursor(true);
  Renderer renderer(ColorMode::Standard16, CursorStyle::LinuxConsole);
  VtInterpreter vt(25, 80);
  std::string out = renderer.render(screen);
  EXPECT_EQ(out.find(" q"), std::string::npos);
  vt.feed(out);
  EXPECT_EQ(vt.cursorShape(), 2);  // underline
  screen.setCursorShape(CursorShape::HalfBlock);
  vt.feed(renderer.render(screen));
  EXPECT_EQ(vt.cursorShape(), 4);  // lower half
  EXPECT_EQ(renderer.defaultCursorShape(), "\x1b[?0c");
  EXPECT_EQ(Renderer().defaultCursorShape(), "\x1b[0 q");
}

TEST(Renderer, LegendOverRow25IsShownAndRemoved) {
  TextScreen screen;
  screen.moveCursor(25, 1);
  screen.printText("rodape", false);
  Renderer renderer;
  VtInterpreter vt(25, 80);
  vt.feed(renderer.render(screen));
  screen.setLegendShown(true);
  vt.feed(renderer.render(screen));
  expectShows(vt, screen, ColorMode::Standard16);
  screen.setLegendShown(false);
  vt.feed(renderer.render(screen));
  EXPECT_EQ(vt.rowText(25), "rodape");
}

TEST(Renderer, InvalidateRepaintsOverWhateverTheTerminalShows) {
  TextScreen screen = colorfulScreen();
  Renderer renderer;
  VtInterpreter vt(25, 80);
  vt.feed(renderer.render(screen));
  vt.feed("\x1b[0m\x1b[5;5Hgarbage\x1b[2J\x1b[3;1Hmore");
  renderer.invalidate();
  vt.feed(renderer.render(screen));
  expectShows(vt, screen, ColorMode::Standard16);
}

// Many random edits, each rendered as a diff: the cheap moves and the
// rewritten gaps must always land on the right cells.
class RandomEdits : public ::testing::TestWithParam<Terminal> {};

TEST_P(RandomEdits, StayInStepWithTheTerminal) {
  std::mt19937 random(20020);
  TextScreen screen;
  Renderer renderer(ColorMode::Palette256, CursorStyle::Decscusr, GetParam().erase);
  VtInterpreter vt(25, 80);
  feedAs(GetParam(), vt, renderer.render(screen));
  for (int round = 0; round < 300; ++round) {
    if (round % 100 == 99) {
      renderer.invalidate();  // a repaint after a resize or a resume
      vt.feed("\x1b[0;33;41m\x1b[2J\x1b[5;5Hgarbage");
      feedAs(GetParam(), vt, renderer.render(screen));
      expectShows(vt, screen, ColorMode::Palette256);
    }
    const int edits = static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
      screen.moveCursor(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1);
      const auto foreground = static_cast<int>(random() % 32);
      screen.setColors(static_cast<Color>(foreground % 16), static_cast<Color>(random() % 8), foreground >= 16);
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) screen.putChar(static_cast<std::uint8_t>(random() % 256));
    }
    if (random() % 7 == 0) screen.newLine();
    if (round % 37 == 36) {  // the whole screen changes: cleared in its new blank, then drawn
      screen.setColors(static_cast<Color>(random() % 16), static_cast<Color>(random() % 8), false);
      screen.clearScreen();
    }
    screen.showCursor(random() % 2 == 0);
    screen.setCursorShape(random() % 2 == 0 ? CursorShape::Underline : CursorShape::HalfBlock);
    screen.setLegendShown(random() % 5 == 0);
    vt.feed(renderer.render(screen));
    expectShows(vt, screen, ColorMode::Palette256);
    if (::testing::Test::HasFailure()) {
      FAIL() << "round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothErases, RandomEdits, ::testing::Values(kBce, kNoBce),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Renderer, ColorModeFromTheEnvironment) {
  struct Case {
    ColorEnvironment environment;
    ColorMode mode;
  };
  const Case cases[] = {
      {{.term = "xterm-256color", .colorTerm = "truecolor"}, ColorMode::TrueColor},
      {{.term = "xterm", .colorTerm = "24bit"}, ColorMode::TrueColor},
      {{.term = "tmux-256color", .colorTerm = ""}, ColorMode::Palette256},
      {{.term = "rxvt-unicode-256color", .colorTerm = "rxvt-xpm"}, ColorMode::Palette256},
      {{.term = "xterm", .colorTerm = ""}, ColorMode::Standard16},
      {{.term = "screen", .colorTerm = ""}, ColorMode::Standard16},
      {{.term = "linux", .colorTerm = ""}, ColorMode::Standard16},
      // GNU screen has no 24-bit colour: a COLORTERM from the terminal around
      // it is not believed. tmux with its TERM of screen carries it.
      {{.term = "screen", .colorTerm = "truecolor"}, ColorMode::Standard16},
      {{.term = "screen.xterm-256color", .colorTerm = "truecolor"}, ColorMode::Palette256},
      {{.term = "xterm-256color", .colorTerm = "truecolor", .screenSession = "1234.pts-0.host"},
       ColorMode::Palette256},
      {{.term = "screen", .colorTerm = "truecolor", .tmux = "default,99,0"}, ColorMode::TrueColor},
      {{.term = "tmux-256color", .colorTerm = "truecolor", .tmux = "default,99,0"},
       ColorMode::TrueColor},
      // NO_COLOR, when not empty, wins over everything.
      {{.term = "xterm-256color", .colorTerm = "truecolor", .noColor = "1"}, ColorMode::NoColor},
      {{.term = "xterm", .colorTerm = "", .noColor = ""}, ColorMode::Standard16},
  };
  for (const Case& c : cases) {
    const ColorEnvironment& e = c.environment;
    EXPECT_EQ(colorModeFor(e), c.mode) << "TERM=" << e.term << " COLORTERM=" << e.colorTerm
                                       << " NO_COLOR=" << e.noColor << " STY=" << e.screenSession
                                       << " TMUX=" << e.tmux;
  }
  EXPECT_EQ(cursorStyleFor("linux"), CursorStyle::LinuxConsole);
  EXPECT_EQ(cursorStyleFor("xterm-256color"), CursorStyle::Decscusr);
}

// An erase paints the background in force only where the terminal is known
// by more than its TERM, which sudo, su - and ssh carry into places where
// another terminal draws: GNU screen with `term xterm-256color` and a lost
// STY above all, which fills erased cells with the colour around it.
TEST(Renderer, EraseFillFromTheEnvironmentAndTheAnswer) {
  struct Case {
    const char* name;
    ColorEnvironment environment;
    std::vector<std::string_view> reads;  // the terminal's answer to the query, read by read
    EraseFill erase;
  };
  constexpr EraseFill bce = EraseFill::CurrentBackground;
  constexpr EraseFill paint = EraseFill::DefaultBackground;
  constexpr std::string_view kScreenAnswer = "\x1b[>83;40900;0c\x1b[?1;2c";
  const Case cases[] = {
      // TERM alone knows nothing: that is what GNU screen with `term
      // xterm-256color` shows after sudo, su - or ssh.
      {"TermAlone", {.term = "xterm-256color"}, {}, paint},
      {"XtermTermAlone", {.term = "xterm"}, {}, paint},
      {"KittyTermAlone", {.term = "xterm-kitty"}, {}, paint},
      {"StTermAlone", {.term = "st-256color"}, {}, paint},
      {"LinuxTermAlone", {.term = "linux"}, {}, paint},
      {"ScreenBceTermAlone", {.term = "screen-256color-bce"}, {}, paint},
      {"NoTerm", {.term = ""}, {}, paint},
      // The emulator's own variables, which sudo, su - and ssh drop.
      {"Vte", {.term = "xterm-256color", .emulator = "VTE_VERSION"}, {}, bce},
      {"Kitty", {.term = "xterm-kitty", .emulator = "KITTY_WINDOW_ID"}, {}, bce},
      {"RxvtColorTerm", {.term = "rxvt-unicode-256color", .colorTerm = "rxvt-xpm"}, {}, bce},
      {"KernelConsole", {.term = "linux", .linuxConsole = true}, {}, bce},
      // A multiplexer seen by its variable, or by its TERM after ssh: its
      // TERM or the emulator around it, whose variables it inherits, tell nothing.
      {"Tmux", {.term = "tmux-256color", .tmux = "/tmp/tmux-1000/default,99,0"}, {}, paint},
      {"TmuxUnderXtermTerm",
       {.term = "xterm-256color", .tmux = "/tmp/tmux-1000/default,99,0", .emulator = "VTE_VERSION"}, {}, paint},
      {"ScreenBceInsideTmux",
       {.term = "screen-bce", .screenSession = "1.pts-0.host", .tmux = "/tmp/tmux-1000/default,99,0"}, {}, paint},
      {"TmuxTermOverSsh", {.term = "tmux-256color"}, {}, paint},
      {"ScreenTermInheritingVte", {.term = "screen", .emulator = "VTE_VERSION"}, {}, paint},
      // GNU screen, even with its bce on: the terminal around it may still
      // show erased cells in its own colours.
      {"Screen", {.term = "screen.xterm-256color", .screenSession = "1.pts-0.host"}, {}, paint},
      {"ScreenUnderXtermTerm",
       {.term = "xterm-256color", .screenSession = "1.pts-0.host", .emulator = "XTERM_VERSION"}, {}, paint},
      {"ScreenWithBce", {.term = "screen-bce", .screenSession = "1.pts-0.host"}, {}, paint},
      // The answer: a terminal that names itself...
      {"XtermAnswers", {.term = "xterm-256color"}, {"\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2c"}, bce},
      {"KittyAnswers", {.term = "xterm-kitty"}, {"\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;26c\x1b[?62;c"}, bce},
      {"FootAnswers", {.term = "foot"}, {"\x1bP>|foot(1.13.1)\x1b\\\x1b[>1;11301;0c\x1b[?62;4;22c"}, bce},
      {"VteAnswers", {.term = "xterm-256color"}, {"\x1b[>65;7006;1c\x1b[?65;1;9c"}, bce},
      {"RxvtAnswers", {.term = "rxvt-unicode-256color"}, {"\x1b[>85;95;0c\x1b[?1;2c"}, bce},
      // ...one whose answer is that of many (st's, a VT model's number)...
      {"StAnswers", {.term = "st-256color"}, {"\x1b[?6c\x1b[?6c"}, paint},
      {"VtModelAnswers", {.term = "xterm-256color"}, {"\x1b[>1;115;0c\x1b[?62;c"}, paint},
      // ...and GNU screen or tmux, which answer for themselves, even beside
      // a variable that the emulator around them left.
      {"ScreenAnswersUnderXtermTerm", {.term = "xterm-256color"}, {kScreenAnswer}, paint},
      {"ScreenAnswersBesideVte", {.term = "xterm-256color", .emulator = "VTE_VERSION"}, {kScreenAnswer}, paint},
      {"TmuxAnswers", {.term = "xterm-256color"}, {"\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c"}, paint},
      // An answer split over reads, keys typed around it.
      {"AnswerAmongKeys", {.term = "xterm-256color"}, {"ab\x1bP>|XTe", "rm(379)\x1b\\cd\x1b[?64;1c"}, bce},
  };
  for (const Case& c : cases) {
    TerminalAnswer answer;
    for (std::string_view bytes : c.reads) answer.read(bytes);
    EXPECT_EQ(eraseFillFor(c.environment, answer), c.erase) << c.name;
  }
}

// The answers are read whole, the wait ends with the primary attributes,
// and what is no answer tells nothing.
TEST(TerminalAnswer, ReadsTheVersionTheIdentityAndTheEnd) {
  TerminalAnswer answer;
  answer.read("\x1bP>|XTerm(3");
  EXPECT_EQ(answer.version(), "");
  answer.read("79)\x1b\\\x1b[>41;37");
  EXPECT_EQ(answer.version(), "XTerm(379)");
  EXPECT_EQ(answer.secondaryId(), -1);
  EXPECT_FALSE(answer.complete());
  answer.read("9;0c\x1b[?64;1;2");
  EXPECT_EQ(answer.secondaryId(), 41);
  EXPECT_FALSE(answer.complete());
  answer.read("c");
  EXPECT_TRUE(answer.complete());

  // Not an end: keys, a secondary answer, an attributes answer without a number.
  TerminalAnswer keys;
  keys.read("\x1b[A\x1b[1;5C12c\x1b[>c\x1b[?c");
  EXPECT_EQ(keys.version(), "");
  EXPECT_EQ(keys.secondaryId(), -1);
  EXPECT_FALSE(keys.complete());
}

// While an answer may still come: what begins and goes on as one is held
// and dropped whole, whatever the pieces; keys pass on at once and in
// order; a held beginning that goes on otherwise, or stops for longer than
// the gap, was typed.
TEST(AnswerHold, DropsAnswersWholeAndPassesKeysInOrder) {
  constexpr std::int64_t ms = 1'000'000;
  struct Read {
    std::int64_t at;
    std::string_view bytes;
  };
  struct Case {
    const char* name;
    std::vector<Read> reads;
    std::string passed;  // after a release at the end
  };
  const Case cases[] = {
      {"whole", {{0, "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1c"}}, ""},
      {"split in every sequence",
       {{0, "\x1b"}, {100 * ms, "P>|XT"}, {200 * ms, "erm\x1b"}, {300 * ms, "\\\x1b[>4"}, {400 * ms, "1;0c\x1b[?6"}, {500 * ms, "4c"}},
       ""},
      {"keys around and between", {{0, "a\x1bP>|x\x1b\\b\x1b[?1"}, {100 * ms, ";2cc"}}, "abc"},
      {"arrows and Alt+P pass at once", {{0, "\x1b[A\x1b[?25h\x1bPx\x1bOQ"}}, "\x1b[A\x1b[?25h\x1bPx\x1bOQ"},
      {"a lone Esc, then an answer after the gap", {{0, "\x1b"}, {300 * ms, "\x1b[?1c"}}, "\x1b"},
      {"a beginning that stops for longer than the gap", {{0, "\x1b[?6"}, {260 * ms, "4c"}}, "\x1b[?64c"},
      {"a final other than c", {{0, "\x1b[>1;2"}, {10 * ms, "q"}}, "\x1b[>1;2q"},
      {"a DCS that is no version", {{0, "\x1bP1$r"}}, "\x1bP1$r"},
      {"a held Esc released by the next key", {{0, "\x1b"}, {10 * ms, "x"}}, "\x1bx"},
  };
  for (const Case& c : cases) {
    AnswerHold hold;
    std::string passed;
    for (const Read& read : c.reads) passed += hold.feed(read.bytes, read.at);
    passed += hold.release();
    EXPECT_EQ(passed, c.passed) << c.name;
  }

  // A string longer than any answer is no answer: it passes on.
  AnswerHold hold;
  const std::string endless = "\x1bP>|" + std::string(AnswerHold::kLongest, 'x');
  EXPECT_EQ(hold.feed(endless, 0), endless);
  EXPECT_FALSE(hold.deadline());
  // The deadline is the gap after the last byte of what is held.
  EXPECT_EQ(hold.feed("\x1b[", 5 * ms), "");
  EXPECT_EQ(hold.deadline(), 5 * ms + AnswerHold::kGapNanos);
}

// The notice's rows, word-wrapped to the window, never more than its text
// needs however large the window; its bytes bounded where every cell around
// it is painted.
TEST(SmallWindowNotice, WrapsToTheWindowAndCostsNoMoreThanItsText) {
  struct Case {
    int rows, columns;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {24, 80, {"Aumente a janela para pelo menos 80 colunas e 25 linhas.", "Agora ela tem 80 colunas e 24 linhas."}},
      {10, 40, {"Aumente a janela para pelo menos 80", "colunas e 25 linhas.", "Agora ela tem 40 colunas e 10 linhas."}},
      {65535, 24,
       {"Aumente a janela para", "pelo menos 80 colunas e", "25 linhas.", "Agora ela tem 24 colunas", "e 65535 linhas."}},
      {1, 65535, {"Aumente a janela para pelo menos 80 colunas e 25 linhas."}},
      {2, 7, {"Aumente", "a"}},
      {3, 1, {"A", "u", "m"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(smallWindowNoticeLines(c.rows, c.columns), c.lines) << c.rows << "x" << c.columns;
  }
  EXPECT_LT(smallWindowNoticeLines(65535, 1).size(), 100u);

  for (const auto& [rows, columns] : {std::pair{65535, 79}, std::pair{24, 65535}}) {
    Renderer painted(ColorMode::Standard16, CursorStyle::Decscusr, EraseFill::DefaultBackground);
    painted.setWindowSize(rows, columns);
    EXPECT_LE(painted.smallWindowNotice().size(),
              static_cast<std::size_t>(kBlackRowsBound * (kBlackColumnsBound + 10) + 200));
    Renderer erased(ColorMode::Standard16, CursorStyle::Decscusr, EraseFill::CurrentBackground);
    erased.setWindowSize(rows, columns);
    EXPECT_LE(erased.smallWindowNotice().size(), 200u);
  }
}

}  // namespace
}  // namespace kart
