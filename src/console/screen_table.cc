// Printing a screen's table of fixed texts.
#include "console/screen_table.h"

namespace kart {

void printLines(TextScreen& screen, std::span<const ScreenLine> lines) {
  for (const ScreenLine& line : lines) {
    screen.moveCursor(line.row, line.column);
    if (line.color) {
      printInColor(screen, *line.color, line.text, kLineEnd);
    } else {
      print(screen, line.text, kLineEnd);
    }
  }
}

}  // namespace kart
