/*
 * Decides what a terminal device shows when its window is too small and at exit, and turns
 * environment variables into renderer settings. A device checks the window size first, then asks
 * for the wrapped notice; separately, the collected environment feeds the choice of renderer.
 * Nothing here keeps state between calls.
 */
#include "console/device_policy.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace kart {
namespace {

// An unset variable and an empty one both come back empty. The view points into the process's
// environment, so it must not outlive a change to that variable.
std::string_view environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value != nullptr ? value : "";
}

// The first of the variables a terminal emulator sets that is set.
std::string_view emulatorVariable() {
  for (std::string_view name : kEmulatorVariables) {
    if (!environment(name).empty()) return name;
  }
  return {};
}

std::string counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

}  // namespace

bool windowTooSmall(int rows, int columns) {
  // One short side is enough, but one unknown side makes the answer false even if the other is
  // short.
  return rows > 0 && columns > 0 && (rows < kRows || columns < kColumns);
}

std::vector<std::string> smallWindowNoticeLines(int rows, int columns) {
  const std::string size =
      "Agora ela tem " + counted(columns, "coluna", "colunas") + " e " + counted(rows, "linha", "linhas") + ".";
  const std::string_view paragraphs[] = {kSmallWindowNotice, size};
  // At least 1, since a width of 0 would cut empty rows and never consume the text.
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  std::vector<std::string> lines;
  for (std::string_view rest : paragraphs) {
    // Each paragraph starts a row of its own; a word longer than the row is cut.
    while (!rest.empty() && static_cast<int>(lines.size()) < rows) {
      std::size_t take = std::min(rest.size(), width);
      if (take < rest.size()) {
        // The search includes the position just past the row, so a word ending exactly at the edge
        // stays whole: width 9 gives "Aumente a".
        const std::size_t blank = rest.rfind(' ', take);
        if (blank != std::string_view::npos && blank > 0) take = blank;
      }
      lines.emplace_back(rest.substr(0, take));
      rest.remove_prefix(take);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
  }
  return lines;
}

TextScreen finalScreen(const TextScreen& screen) {
  TextScreen last = screen;
  last.setLegendShown(false);
  last.showCursor(true);
  return last;
}

ColorEnvironment processColorEnvironment(bool linuxConsole) {
  return {.term = environment("TERM"),
          .colorTerm = environment("COLORTERM"),
          .noColor = environment("NO_COLOR"),
          .screenSession = environment("STY"),
          .tmux = environment("TMUX"),
          .emulator = emulatorVariable(),
          .linuxConsole = linuxConsole};
}

Renderer rendererFor(const ColorEnvironment& environment) {
  return Renderer(colorModeFor(environment), cursorStyleFor(environment.term), eraseFillFor(environment));
}

}  // namespace kart
