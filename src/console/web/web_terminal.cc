// WebTerminal: the imports below are the terminal's whole interface to the
// page (src/app/web/web_main.cc adds the career's). Every one goes through
// Module.page, the object that web/page.js hands to the module when it
// creates it.
#include "console/web/web_terminal.h"

#include <emscripten.h>

#include <cmath>

#include "console/escape_sequences.h"
#include "console/terminal_modes.h"

namespace kart {
namespace {

// Keys are typed in the page; its keypad is left as it is.
constexpr TerminalModeChoice kModes{.keyboard = true, .applicationKeypad = false};

// clang-format off
EM_JS(void, pageWrite, (const char* data, int length), {
  Module.page.write(HEAPU8.slice(data, data + length));
});

EM_JS(void, pageBell, (), { Module.page.bell(); });

// Resolves to 1 when key bytes are waiting, 0 when the deadline (on the
// performance clock, in milliseconds; negative for none) passed first.
EM_ASYNC_JS(int, pageWaitInput, (double deadlineMillis), {
  return await Module.page.waitInput(deadlineMillis);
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

}  // namespace

std::int64_t WebMonotonicClock::nowNanos() {
  return static_cast<std::int64_t>(std::llround(emscripten_get_now() * 1e6));
}

TimeOfDay WebTimeOfDayClock::now() {
  const int packed = pageTimeOfDay();
  return TimeOfDay{packed / 1000000, packed / 10000 % 100, packed / 100 % 100, packed % 100};
}

WebTerminal::WebTerminal() : renderer_(ColorMode::TrueColor, CursorStyle::Decscusr) {
  renderer_.setWindowSize(kRows, kColumns);
  std::string setup = terminalModesSet(kModes);
  setup += renderer_.blankColors();  // the window black
  setup += escape::kHomeAndErase;
  write(setup);
}

void WebTerminal::write(const std::string& bytes) {
  if (!bytes.empty()) pageWrite(bytes.data(), static_cast<int>(bytes.size()));
}

void WebTerminal::present(const TextScreen& screen) {
  lastScreen_ = screen;
  haveScreen_ = true;
  if (bellPending_) pageBell();
  bellPending_ = false;
  write(renderer_.render(screen));
}

void WebTerminal::bell() { bellPending_ = true; }

InputEvent WebTerminal::waitInput(WaitKind, std::optional<std::int64_t> deadlineNanos, std::string& bytes) {
  const double deadlineMillis = deadlineNanos ? static_cast<double>(*deadlineNanos) / 1e6 : -1.0;
  if (pageWaitInput(deadlineMillis) == 0) return InputEvent::Timeout;
  char buffer[4096];
  const int n = pageTakeInput(buffer, static_cast<int>(sizeof buffer));
  bytes.append(buffer, static_cast<std::size_t>(n));
  return InputEvent::Bytes;
}

void WebTerminal::restore() {
  if (restored_) return;
  restored_ = true;
  if (bellPending_) pageBell();
  std::string out;
  if (haveScreen_) {
    TextScreen last = lastScreen_;
    last.setLegendShown(false);
    out += renderer_.render(last);
  }
  out += escape::kAttributesReset;
  out += renderer_.defaultCursorShape();
  out += terminalModesUndone(kModes);
  write(out);
}

int WebTerminal::finish(const TextScreen& screen, int status) {
  if (!restored_) {
    // The last screen stays, with the cursor shown where the last output left it.
    lastScreen_ = screen;
    lastScreen_.showCursor(true);
    haveScreen_ = true;
  }
  restore();
  pageGameEnded(status);
  return status;
}

}  // namespace kart
