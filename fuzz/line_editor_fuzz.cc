// Drives line input with arbitrary keystrokes: readLine, readText and
// readNumber, with pauses and key waits between them, prompts from any cell
// (column 80 and row 25 included), keys that arrive while a line is edited or
// during a pause, and the break key. The headless harness supplies
// a virtual clock and a scripted terminal. Invariants:
//   - a line is never longer than 255 characters;
//   - whenever the cursor is shown it stands on a real cell (column 1 to 80);
//   - a line typed without the screen scrolling stands, character for
//     character, in the cells right after its prompt;
//   - only the break (status 0) or the end of the script (status 1) ends it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "support/harness.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// Checks every screen the line input makes visible.
class CheckingTerminal : public kart::testing::ScriptedTerminal {
 public:
  using ScriptedTerminal::ScriptedTerminal;
  void present(const kart::TextScreen& screen) override {
    if (screen.cursorShown()) {
      require(screen.cursorColumn() >= 1 && screen.cursorColumn() <= kart::kColumns);
      require(screen.cursorRow() >= 1 && screen.cursorRow() <= kart::kRows);
    }
    ScriptedTerminal::present(screen);
  }
};

// Reads the fuzz input front to back; past the end it gives zeros.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view bytes(std::size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    std::string_view out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::int64_t cellIndex(int row, int column) { return std::int64_t{row - 1} * kart::kColumns + column - 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  kart::testing::VirtualClock clock;
  kart::testing::FixedTimeOfDay timeOfDay;
  CheckingTerminal terminal(clock);
  kart::Console console(terminal, clock, timeOfDay);

  // The operations to run, one byte each, come first.
  const std::size_t operations = input.byte() % 8 + 1;
  std::string plan(input.bytes(operations));

  // Then the script: chunks of keys, each with one control byte: how it
  // arrives (typed, during a pause, or as the break key typed) and its length. A
  // byte of 0xFF spells a long run of one character, to reach the limit.
  while (!input.empty()) {
    const std::uint8_t control = input.byte();
    const std::size_t length = control & 0x3F;
    switch (control >> 6) {
      case 0:
      case 1: terminal.type(std::string(input.bytes(length))); break;
      case 2: terminal.duringPause(std::string(input.bytes(length))); break;
      default:
        if (length == 0x3F) {
          terminal.type(std::string(300, static_cast<char>(input.byte())));
        } else {
          terminal.type("\x03");  // Ctrl+C, the break key
        }
        break;
    }
  }

  int status = -1;
  try {
    for (unsigned char op : plan) {
      const int row = op % kart::kRows + 1;
      const int column = (op / kart::kRows) % 2 == 0 ? 1 + op % kart::kColumns : kart::kColumns - op % 3;
      console.screen().moveCursor(row, column);
      const std::string_view prompt = std::string_view("Digite seu nome: ").substr(op % 18);
      switch ((op >> 5) % 4) {
        case 0: {
          const std::uint64_t scrolls = console.screen().scrollCount();
          const std::int64_t start = cellIndex(row, column) + static_cast<std::int64_t>(prompt.size());
          const kart::Text line = console.readLine(prompt);
          require(line.size() <= kart::LineEditor::kLineLimit);
          if (console.screen().scrollCount() == scrolls) {
            for (std::size_t i = 0; i < line.size(); ++i) {
              const std::int64_t cell = start + static_cast<std::int64_t>(i);
              require(cell < std::int64_t{kart::kRows} * kart::kColumns);
              const int r = static_cast<int>(cell / kart::kColumns) + 1;
              const int c = static_cast<int>(cell % kart::kColumns) + 1;
              require(console.screen().cell(r, c).character == static_cast<std::uint8_t>(line[i]));
            }
          }
          break;
        }
        case 1: require(console.readText(prompt).size() <= kart::LineEditor::kLineLimit); break;
        case 2: console.readNumber(prompt); break;
        default:
          if (op & 1) {
            console.waitForKey();
          } else {
            console.pauseSeconds(op % 4);
          }
          break;
      }
      require(!console.screen().cursorShown());
    }
  } catch (const kart::ProgramExit& exit) {
    status = exit.status;
  }
  require(status == -1 || status == 0 || status == kart::kExitEndOfInput);
  return 0;
}
