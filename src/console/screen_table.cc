// Printing a screen's table of fixed texts.
#include "console/screen_table.h"

namespace kart {

void printLines(TextScreen& screen, std::span<const ScreenLine> lines) {
  for (const ScreenLine& line : lines) {
    screen.moveCursor(line.row, line.column);
    if (line.colour) {
      printInColour(screen, *line.colour, line.text, kLineEnd);
    } else {
      print(screen, line.text, kLineEnd);
    }
  }
}

}  // namespace kart
