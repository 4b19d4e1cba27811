// Line input, pauses and the key queue. Only line input takes keystrokes out
// of the queue; a pause ends on the first keystroke that arrives during it and
// leaves that keystroke queued for the next line input.
#include "console/console.h"

#include <algorithm>
#include <vector>

#include "console/number_rule.h"

namespace kart {
namespace {

// One timer tick is 65536 / 1193182 of a second.
constexpr double kTickNanos = 65536.0 * 1e9 / 1193182.0;

bool isWordCharacter(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr std::uint8_t kDroppedCharacter = 253;  // ² is never typed into a line

}  // namespace

// The line being edited, and where its first cell is on the screen.
struct Console::Line {
  Text text;
  std::size_t position = 0;
  bool insert = false;
  std::int64_t start = 0;       // linear cell index (row * 80 + column, 0-based)
  std::uint64_t scrollsAt = 0;  // the screen's scroll count when start was taken
};

Console::Console(TerminalDevice& terminal, MonotonicClock& clock, TimeOfDayClock& timeOfDay)
    : terminal_(terminal), clock_(clock), timeOfDay_(timeOfDay), epoch_(clock.nowNanos()) {}

float Console::timeOfDaySeconds() { return kart::timeOfDaySeconds(timeOfDay_.now()); }

void Console::reseedFromClock() { random_.reseed(static_cast<double>(timeOfDaySeconds())); }

void Console::queueKey(const Key& key) {
  if (queue_.size() >= kQueueCapacity) {
    terminal_.bell();
    return;
  }
  queue_.push_back(key);
}

std::size_t Console::waitOnce(std::optional<std::int64_t> deadline) {
  terminal_.present(screen_);
  std::optional<std::int64_t> wake = deadline;
  if (auto escape = decoder_.deadline()) wake = wake ? std::min(*wake, *escape) : *escape;
  std::string bytes;
  const InputEvent event = terminal_.waitInput(wake, bytes);
  std::vector<Key> keys;
  switch (event) {
    case InputEvent::Bytes:
      decoder_.feed(bytes, clock_.nowNanos(), keys);
      break;
    case InputEvent::Timeout:
      if (auto escape = decoder_.deadline(); escape && clock_.nowNanos() >= *escape) {
        decoder_.expire(clock_.nowNanos(), keys);
      }
      break;
    case InputEvent::EndOfInput:
      throw ProgramExit{kExitEndOfInput};
  }
  for (const Key& key : keys) queueKey(key);
  // Every key counts as a press, also one that a full queue refused.
  return keys.size();
}

Key Console::takeKey() {
  while (queue_.empty()) waitOnce(std::nullopt);
  Key key = queue_.front();
  queue_.pop_front();
  return key;
}

std::int64_t Console::pauseTicks(std::int32_t seconds) {
  const std::int64_t n = seconds;
  return 18 * n + (n + 2) / 5;
}

std::int64_t Console::tickDeadline(std::int64_t ticks) {
  // Ticks fall on a fixed grid; the pause ends when the T-th tick after its
  // start has passed, so it lasts between T - 1 and T tick periods.
  const double elapsed = static_cast<double>(clock_.nowNanos() - epoch_);
  const double current = static_cast<double>(static_cast<std::int64_t>(elapsed / kTickNanos));
  return epoch_ + static_cast<std::int64_t>((current + static_cast<double>(ticks)) * kTickNanos + 0.5);
}

void Console::pauseSeconds(std::int32_t seconds) {
  if (seconds <= 0 || seconds >= 131072) {
    waitForKey();
    return;
  }
  const std::int64_t deadline = tickDeadline(pauseTicks(seconds));
  while (clock_.nowNanos() < deadline) {
    if (waitOnce(deadline) > 0) return;
  }
}

void Console::waitForKey() {
  while (waitOnce(std::nullopt) == 0) {
  }
}

void Console::waitUntil(std::int64_t deadline) {
  while (clock_.nowNanos() < deadline) waitOnce(deadline);
}

void Console::endProgram() { throw ProgramExit{0}; }

void Console::breakProgram() {
  queue_.clear();
  for (char c : std::string_view("*Break*")) screen_.putChar(static_cast<std::uint8_t>(c));
  screen_.newLineAllRows();
  for (char c : std::string_view("Hit any key to return to system")) {
    screen_.putChar(static_cast<std::uint8_t>(c));
  }
  try {
    // Keys still arriving from before the break are not the answer.
    waitUntil(clock_.nowNanos() + 200'000'000);
    queue_.clear();
    decoder_.reset();
    waitForKey();
  } catch (const ProgramExit&) {
    // The terminal went away while waiting: the break still ends normally.
  }
  queue_.clear();
  screen_.newLineAllRows();
  throw ProgramExit{0};
}

float Console::readNumber(std::string_view prompt) {
  for (;;) {
    const NumberConversion result = convertNumber(readLine(prompt));
    if (result.outcome == NumberConversion::Outcome::Accepted) return result.value;
    if (auto message = conversionMessage(result.outcome); !message.empty()) {
      screen_.newLine();
      for (char c : message) screen_.putChar(static_cast<std::uint8_t>(c));
    }
    screen_.newLine();
    for (char c : std::string_view("Redo from start")) screen_.putChar(static_cast<std::uint8_t>(c));
    screen_.newLine();
  }
}

Text Console::readText(std::string_view prompt) {
  for (;;) {
    if (auto text = convertText(readLine(prompt))) return *text;
    screen_.newLine();
    for (char c : std::string_view("Redo from start")) screen_.putChar(static_cast<std::uint8_t>(c));
    screen_.newLine();
  }
}

namespace {

// Where the screen shows the cells of the line being edited.
class LineView {
 public:
  LineView(TextScreen& screen, std::int64_t& start, std::uint64_t& scrollsAt)
      : screen_(screen), start_(start), scrollsAt_(scrollsAt) {}

  // Follows the line up when the screen scrolled under it.
  std::int64_t startCell() {
    const std::uint64_t scrolled = screen_.scrollCount() - scrollsAt_;
    start_ -= static_cast<std::int64_t>(scrolled) * kColumns;
    scrollsAt_ = screen_.scrollCount();
    return start_;
  }

  std::int64_t cursorCell() const {
    return static_cast<std::int64_t>(screen_.cursorRow() - 1) * kColumns + screen_.cursorColumn() - 1;
  }

  void moveTo(std::size_t position) {
    std::int64_t cell = startCell() + static_cast<std::int64_t>(position);
    cell = std::clamp<std::int64_t>(cell, 0, std::int64_t{kRows} * kColumns - 1);
    screen_.moveCursor(static_cast<int>(cell / kColumns) + 1, static_cast<int>(cell % kColumns) + 1);
  }

  // Puts the cursor on the cell of the edit position. When the last write
  // filled column 80 and the edit position is the next cell, that cell is
  // written at once (the character there, or a blank), so that the cursor
  // stands on a real cell of the next row, scrolling if need be.
  void place(const Text& text, std::size_t position) {
    if (screen_.cursorColumn() > kColumns &&
        startCell() + static_cast<std::int64_t>(position) == cursorCell()) {
      screen_.putChar(position < text.size() ? static_cast<std::uint8_t>(text[position]) : ' ');
    }
    moveTo(position);
  }

  // Writes the text again from a position, blanks the cells it no longer
  // covers, and puts the cursor back at the edit position.
  void redraw(const Text& text, std::size_t from, std::size_t oldLength, std::size_t position) {
    const std::size_t end = std::max(text.size(), oldLength);
    if (from < end) {
      moveTo(from);
      for (std::size_t i = from; i < end; ++i) {
        screen_.putChar(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
      }
    }
    place(text, position);
  }

 private:
  TextScreen& screen_;
  std::int64_t& start_;
  std::uint64_t& scrollsAt_;
};

}  // namespace

Text Console::readLine(std::string_view prompt) {
  for (char c : prompt) screen_.putChar(static_cast<std::uint8_t>(c));
  Line line;
  if (screen_.cursorColumn() > kColumns) {
    // A prompt that ends in column 80: the line starts on the next row.
    screen_.putChar(' ');
    screen_.moveCursor(screen_.cursorRow(), screen_.cursorColumn() - 1);
  }
  line.start = static_cast<std::int64_t>(screen_.cursorRow() - 1) * kColumns + screen_.cursorColumn() - 1;
  line.scrollsAt = screen_.scrollCount();
  editLine(line);
  return line.text;
}

void Console::editLine(Line& line) {
  LineView view(screen_, line.start, line.scrollsAt);
  Text& text = line.text;
  std::size_t& pos = line.position;

  // Inserts or overwrites characters at the edit position. A run that would
  // pass the limit rings the bell and is typed only as far as the limit, so a
  // long paste keeps its first 255 characters rather than losing a run from
  // its middle while a shorter run after it still fits.
  auto typeRun = [&](Text run) {
    if (run.empty()) return;
    const std::size_t grown = line.insert ? text.size() + run.size()
                                          : std::max(text.size(), pos + run.size());
    if (grown > kLineLimit) {
      terminal_.bell();
      run.resize(kLineLimit - (line.insert ? text.size() : pos));
      if (run.empty()) return;
    }
    const std::size_t oldLength = text.size();
    if (line.insert) {
      text.insert(pos, run);
    } else {
      text.replace(pos, std::min(run.size(), text.size() - pos), run);
    }
    const std::size_t from = pos;
    pos += run.size();
    view.redraw(text, from, oldLength, pos);
  };
  // Moves the edit position; moving forward writes the characters passed over.
  auto moveTo = [&](std::size_t target) {
    if (target > pos) {
      view.moveTo(pos);
      for (std::size_t i = pos; i < target; ++i) screen_.putChar(static_cast<std::uint8_t>(text[i]));
    }
    pos = target;
    view.place(text, pos);
  };
  auto erase = [&](std::size_t from, std::size_t count) {
    const std::size_t oldLength = text.size();
    text.erase(from, count);
    view.redraw(text, from, oldLength, pos);
  };

  for (;;) {
    screen_.setCursorShape(line.insert ? CursorShape::HalfBlock : CursorShape::Underline);
    screen_.showCursor(true);
    const Key key = takeKey();
    screen_.showCursor(false);

    switch (key.code) {
      case KeyCode::Character: {
        Text run;
        if (key.character != kDroppedCharacter) run += static_cast<char>(key.character);
        // Characters already waiting are taken as one run of up to 16.
        std::size_t taken = 1;
        while (taken < kRunLimit && !queue_.empty() && queue_.front().code == KeyCode::Character) {
          if (queue_.front().character != kDroppedCharacter) run += static_cast<char>(queue_.front().character);
          queue_.pop_front();
          ++taken;
        }
        typeRun(run);
        break;
      }
      case KeyCode::Enter:
        line.insert = false;
        view.moveTo(pos);
        screen_.newLine();
        return;
      case KeyCode::Backspace:
        if (pos > 0) {
          --pos;
          erase(pos, 1);
        } else if (!text.empty()) {
          erase(0, 1);
        }
        break;
      case KeyCode::Delete:
        if (pos < text.size()) erase(pos, 1);
        break;
      case KeyCode::Left:
        line.insert = false;
        if (pos > 0) moveTo(pos - 1);
        break;
      case KeyCode::Right:
        line.insert = false;
        if (pos < text.size()) {
          moveTo(pos + 1);
        } else {
          typeRun(" ");
        }
        break;
      case KeyCode::Home:
        line.insert = false;
        moveTo(0);
        break;
      case KeyCode::End:
        line.insert = false;
        moveTo(text.size());
        break;
      case KeyCode::WordLeft: {
        line.insert = false;
        std::size_t p = pos;
        while (p > 0 && !isWordCharacter(static_cast<std::uint8_t>(text[p - 1]))) --p;
        while (p > 0 && isWordCharacter(static_cast<std::uint8_t>(text[p - 1]))) --p;
        moveTo(p);
        break;
      }
      case KeyCode::WordRight: {
        line.insert = false;
        std::size_t p = pos;
        while (p < text.size() && isWordCharacter(static_cast<std::uint8_t>(text[p]))) ++p;
        while (p < text.size() && !isWordCharacter(static_cast<std::uint8_t>(text[p]))) ++p;
        moveTo(p);
        break;
      }
      case KeyCode::DeleteToEnd:
        line.insert = false;
        erase(pos, text.size() - pos);
        break;
      case KeyCode::Escape:
        line.insert = false;
        pos = 0;
        erase(0, text.size());
        break;
      case KeyCode::Insert:
        line.insert = !line.insert;
        break;
      case KeyCode::Tab:
        typeRun(Text(8 - pos % 8, ' '));
        break;
      case KeyCode::Legend:
        screen_.setLegendShown(!screen_.legendShown());
        break;
      case KeyCode::Nothing:
        line.insert = false;
        break;
      case KeyCode::Break:
        breakProgram();
      case KeyCode::FunctionKey:
        break;
      case KeyCode::Bell:
        terminal_.bell();
        break;
    }
  }
}

}  // namespace kart
