// WebTerminal: the imports below are the terminal's whole interface to the
// page (src/app/web/web_main.cc adds the career's). Every one goes through
// Module.page, the object that web/game_bridge.mjs hands to the module when
// it creates it.
#include "console/web/web_terminal.h"

#include <emscripten.h>

#include <cmath>

#include "console/device_policy.h"

namespace kart {
namespace {

// clang-format off
// One row of the screen: its 80 cells' text in UTF-8, and a byte a cell of
// colours: foreground in the low four bits, background in the next three,
// blink in the high bit.
EM_JS(void, pageRow, (int row, const char* text, int length, const std::uint8_t* colors), {
  Module.page.row(row, new TextDecoder().decode(HEAPU8.subarray(text, text + length)),
                  HEAPU8.slice(colors, colors + 80));
});

// Where the cursor is (1-based; column 81 while its row is full), whether
// it shows, and whether it is the half block of insert mode.
EM_JS(void, pageCursor, (int row, int column, int shown, int halfBlock), {
  Module.page.cursor(row, column, shown !== 0, halfBlock !== 0);
});

EM_JS(void, pageBell, (), { Module.page.bell(); });

// Resolves to 1 when key bytes are waiting, 2 for a press that typed
// nothing, 0 when the deadline (on the performance clock, in milliseconds;
// negative for none) passed first. kind is 0 for a line input, 1 for a key
// wait, 2 for a pause.
EM_ASYNC_JS(int, pageWaitInput, (double deadlineMillis, int kind), {
  return await Module.page.waitInput(deadlineMillis, kind);
});

// Moves up to capacity waiting key bytes into data; returns how many.
EM_JS(int, pageTakeInput, (char* data, int capacity), {
  const bytes = Module.page.takeInput(capacity);
  HEAPU8.set(bytes, data);
  return bytes.length;
});

// Hours, minutes, seconds and hundredths of the local time, packed in decimal.
EM_JS(int, pageTimeOfDay, (), {
  const now = new Date();
  return ((now.getHours() * 100 + now.getMinutes()) * 100 + now.getSeconds()) * 100 +
         Math.floor(now.getMilliseconds() / 10);
});

EM_JS(void, pageGameEnded, (int status), { Module.page.ended(status); });
// clang-format on

constexpr int waitKindCode(WaitKind kind) {
  switch (kind) {
    case WaitKind::LineInput: return 0;
    case WaitKind::KeyWait: return 1;
    case WaitKind::Pause: return 2;
  }
  return 2;
}

}  // namespace

std::int64_t WebMonotonicClock::nowNanos() {
  return static_cast<std::int64_t>(std::llround(emscripten_get_now() * 1e6));
}

TimeOfDay WebTimeOfDayClock::now() {
  const int packed = pageTimeOfDay();
  return TimeOfDay{packed / 1000000, packed / 10000 % 100, packed / 100 % 100, packed % 100};
}

void WebTerminal::present(const TextScreen& screen) {
  if (bellPending_) pageBell();
  bellPending_ = false;
  for (int row = 1; row <= kRows; ++row) {
    Row cells;
    for (int column = 1; column <= kColumns; ++column) cells[column - 1] = screen.displayCell(row, column);
    if (known_ && cells == shown_[row - 1]) continue;
    shown_[row - 1] = cells;
    std::string text;
    std::array<std::uint8_t, kColumns> colors{};
    for (int column = 0; column < kColumns; ++column) {
      const ScreenCell& cell = cells[column];
      appendUtf8(text, cp850ToUnicode(cell.character));
      colors[column] = static_cast<std::uint8_t>((cell.foreground & 15) | (cell.background & 7) << 4 |
                                                  (cell.blink ? 128 : 0));
    }
    pageRow(row, text.data(), static_cast<int>(text.size()), colors.data());
  }
  known_ = true;
  pageCursor(screen.cursorRow(), screen.cursorColumn(), screen.cursorShown() ? 1 : 0,
             screen.cursorShape() == CursorShape::HalfBlock ? 1 : 0);
}

void WebTerminal::bell() { bellPending_ = true; }

InputEvent WebTerminal::waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos, DeviceInput& input) {
  const double deadlineMillis = deadlineNanos ? static_cast<double>(*deadlineNanos) / 1e6 : -1.0;
  const int woke = pageWaitInput(deadlineMillis, waitKindCode(kind));
  if (woke == 0) return InputEvent::Timeout;
  if (woke == 2) {
    input.barePresses += 1;
    return InputEvent::Input;
  }
  char buffer[4096];
  const int n = pageTakeInput(buffer, static_cast<int>(sizeof buffer));
  input.bytes.append(buffer, static_cast<std::size_t>(n));
  return InputEvent::Input;
}

int WebTerminal::finish(const TextScreen& screen, int status) {
  if (!finished_) {
    finished_ = true;
    present(finalScreen(screen));
  }
  pageGameEnded(status);
  return status;
}

}  // namespace kart
