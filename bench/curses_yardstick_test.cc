// The curses yardsticks draw the screens they are counted for: what each
// writes, played on a terminal, shows every screen of a short run.
#include "support/curses_yardstick.h"

#include <gtest/gtest.h>

#include "console/cp850.h"
#include "support/vt_interpreter.h"

namespace kart::bench {
namespace {

using kart::testing::VtColor;
using kart::testing::VtInterpreter;

// PC colour numbers hold blue in bit 0 and red in bit 2, ANSI numbers the reverse, so the table
// swaps those two bits: PC 1 (blue) becomes 4 and PC 3 (cyan) becomes 6, while 0, 2, 5 and 7 stay
// as they are.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The low three bits pick the hue, and 8 to 15 keep their brightness as an offset of 8: light red,
// PC 12, gives 1 + 8 = 9.
VtColor ansiOf(int pc) { return VtColor::ansi(kAnsiOfPc[pc & 7] + (pc >= 8 ? 8 : 0)); }

// The cell as the terminal shows it. The erasing program draws light grey
// on black in curses' pair 0 (white on black, or the terminal's default
// colours where curses leaves them) and leaves blanks on black to its erase.
void expectDrawn(const VtInterpreter& vt, const TextScreen& screen, Drawing drawing) {
  int wrong = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ScreenCell want = screen.displayCell(row, column);
      const auto& got = vt.cell(row, column);
      // A blinking cell stays out of the two lenient cases below, so its colours must match
      // exactly in both drawings.
      const bool onBlack = want.background == 0 && !want.blink;
      bool same = got.character == cp850ToUnicode(want.character) && got.blink == want.blink;
      const bool black = got.background == VtColor{} || got.background == VtColor::ansi(0);
      if (drawing == Drawing::EraseThenDraw && onBlack && want.character == ' ') {
        // Assigned, not and-ed: an erased blank has no visible foreground, so neither its
        // foreground nor its blink is compared.
        same = got.character == U' ' && black;
      } else if (drawing == Drawing::EraseThenDraw && onBlack && want.foreground == 7) {
        same = same && (got.foreground == VtColor{} || got.foreground == VtColor::ansi(7)) && black;
      } else {
        // The every-cell drawing is held to this for the whole screen: the terminal's default
        // colours do not pass for grey or black here.
        same = same && got.foreground == ansiOf(want.foreground) && got.background == ansiOf(want.background);
      }
      // The count rises only on a mismatch, and the first three of a screen are reported, so one
      // misplaced line does not flood the log.
      if (!same && ++wrong <= 3) {
        ADD_FAILURE() << "cell " << row << "," << column << ": " << static_cast<int>(got.character) << " fg "
                      << static_cast<int>(got.foreground.kind) << "/" << got.foreground.value << " bg "
                      << static_cast<int>(got.background.kind) << "/" << got.background.value << ", wanted "
                      << static_cast<int>(want.character) << " fg " << int{want.foreground} << " bg "
                      << int{want.background};
      }
    }
  }
}

class CursesYardstickTest : public ::testing::TestWithParam<Drawing> {};

TEST_P(CursesYardstickTest, WhatItWritesShowsEachScreen) {
  CursesYardstick curses(GetParam(), nullptr);
  VtInterpreter vt(kRows, kColumns);
  vt.feed(curses.setup());

  TextScreen screen;
  screen.setColors(Color::LightRed, Color::Blue);
  screen.moveCursor(1, 1);
  screen.printText("@@@@@@@@@@@@@@@@@@@@ título", false);
  screen.setColors(Color::LightGrey, Color::Black);
  screen.moveCursor(10, 20);
  screen.printText("(1) - Comprar Peças", false);
  screen.setColors(Color::Yellow, Color::Black, true);
  screen.moveCursor(25, 70);
  screen.printText("piscando !", false);
  TextScreen cleared = screen;
  cleared.setColors(Color::LightGrey, Color::Black);
  cleared.clearScreen();
  cleared.moveCursor(12, 5);
  cleared.printText("Sua escolha : ", false);
  TextScreen blue = cleared;
  blue.setColors(Color::White, Color::Blue);
  blue.clearScreen();
  blue.moveCursor(3, 3);
  blue.printText("Status", false);

  // One interpreter plays all four frames in order, so text left over from the screen before shows
  // up as wrong cells. The first screen returns at the end to be drawn over a blue one.
  for (const TextScreen* s : {&screen, &cleared, &blue, &screen}) {
    EXPECT_GT(curses.show(*s), 0u);
    vt.feed(curses.shown());
    expectDrawn(vt, *s, GetParam());
  }
  EXPECT_EQ(curses.show(screen), 0u);  // nothing changed
}

INSTANTIATE_TEST_SUITE_P(Drawings, CursesYardstickTest, ::testing::Values(Drawing::EveryCell, Drawing::EraseThenDraw),
                         [](const auto& param) {
                           return param.param == Drawing::EveryCell ? "EveryCell" : "EraseThenDraw";
                         });

}  // namespace
}  // namespace kart::bench
