// What every terminal device needs, whatever it draws with: when the window
// is too small and what is shown instead, the screen the program leaves
// behind, and what the process's environment tells the renderer. Each
// platform's device draws these its own way; none writes them again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/renderer.h"
#include "console/text_screen.h"

namespace kart {

// Shown instead of the screen while the window is smaller than 80x25, with
// the window's size on a line of its own ("Agora ela tem 80 colunas e 24
// linhas.").
inline constexpr std::string_view kSmallWindowNotice = "Aumente a janela para pelo menos 80 colunas e 25 linhas.";

// Whether a window of this size cannot hold the screen; a size of 0 means
// not known, never too small.
bool windowTooSmall(int rows, int columns);

// The notice's text, word-wrapped to the window's width: one entry a row
// from the first, as many as the text takes (never more than the window's
// rows), so that its cost does not grow with the window.
std::vector<std::string> smallWindowNoticeLines(int rows, int columns);

// The screen as the program leaves it at the end: without the function-key
// legend, with the cursor shown where the last output left it.
TextScreen finalScreen(const TextScreen& screen);

// What the renderer is told of the terminal, from the process's environment
// (TERM, COLORTERM, NO_COLOR, STY, TMUX and a terminal emulator's own
// variable); whether the terminal is the kernel's console is the platform's
// to say.
ColorEnvironment processColorEnvironment(bool linuxConsole = false);

// The renderer for that environment: its colours, cursor style and what an
// erase leaves as far as the environment settles it.
Renderer rendererFor(const ColorEnvironment& environment);

}  // namespace kart
