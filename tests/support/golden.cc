/*
 * Turns a text screen into a plain description and holds it against a stored file of the same
 * form. With UPDATE_GOLDEN in the environment the description is written as the new file and
 * nothing is compared; otherwise the first line that differs is reported with the whole screen.
 * The report works out rows from line positions, so it has to change together with the layout of
 * the description.
 */
#include "support/golden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/harness.h"

namespace kart::testing {
namespace {

// A newline at the very end adds no empty line, so its absence alone is no difference.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

std::string describeScreen(const TextScreen& screen) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) out += "|" + rowText(screen, row) + "|\n";
  out += "colours (foreground; background is black unless listed)\n";
  for (int row = 1; row <= kRows; ++row) out += "|" + rowColors(screen, row) + "|\n";
  // Only cells with a background or blink get a line, which keeps the description of a plain
  // screen short.
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const ScreenCell& c = screen.displayCell(row, col);
      if (c.background != 0 || c.blink) {
        out += "cell " + std::to_string(row) + "," + std::to_string(col) + " background " +
               std::to_string(c.background) + (c.blink ? " blink" : "") + "\n";
      }
    }
  }
  out += "cursor " + std::to_string(screen.cursorRow()) + "," + std::to_string(screen.cursorColumn()) +
         (screen.cursorShown() ? " shown" : " hidden") + "\n";
  return out;
}

::testing::AssertionResult matchesGolden(const TextScreen& screen, const std::string& name) {
  const std::string path = std::string(KART_GOLDEN_DIR) + "/" + name + ".txt";
  const std::string actual = describeScreen(screen);
  // Being set is enough; the value is not looked at.
  if (std::getenv("UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return ::testing::AssertionFailure() << "no golden file " << name
                                         << ".txt (run with UPDATE_GOLDEN=1)\n" << actual;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const auto want = lines(buffer.str());
  const auto got = lines(actual);
  // Runs to the longer of the two, so that missing and surplus lines are differences too.
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "<missing>";
    const std::string g = i < got.size() ? got[i] : "<missing>";
    if (w != g) {
      // Indexes 0 to 24 are the text rows, 25 is the colour heading and 26 to 50 are colour rows 1
      // to 25: index 30 is colour row 5.
      const std::string where = i < 25 ? "text row " + std::to_string(i + 1)
                                : i < 51 ? "colour row " + std::to_string(i - 25)
                                         : "line " + std::to_string(i + 1);
      return ::testing::AssertionFailure() << name << ": " << where << " differs\n  want " << w
                                           << "\n  got  " << g << "\nwhole screen:\n" << actual;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kart::testing
