// Program entry in the browser page: the same game as the terminal program,
// on the page's grid of text and clocks, with the career saved in the
// browser's storage as the text of a career file.
#include <emscripten.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "app/career_saved_at_main_menu.h"
#include "app/career_text.h"
#include "console/console.h"
#include "console/web/web_terminal.h"

namespace {

// What the page saves and asks, through Module.page (web/game_bridge.mjs).
// Texts cross as UTF-8 bytes with their length, so that any stored text
// arrives whole, even one with a NUL in it.
// clang-format off
// Reads the saved text once; returns its length in UTF-8, or -1 when nothing
// is saved. A text of more than largest UTF-16 units is cut there: it has
// more than largest bytes in UTF-8 all the same, which is all that the reader
// needs to refuse it, as the terminal program reads no more of a larger file.
EM_JS(int, pageReadSavedCareer, (int largest), {
  const text = Module.page.savedCareer();
  if (text === null) return -1;
  Module.savedCareerBytes = new TextEncoder().encode(text.length > largest ? text.slice(0, largest + 1) : text);
  return Module.savedCareerBytes.length;
});

// Moves the text read into data, which has room for all of it.
EM_JS(void, pageTakeSavedCareer, (char* data), {
  HEAPU8.set(Module.savedCareerBytes, data);
  Module.savedCareerBytes = null;
});

EM_JS(int, pageSaveCareer, (const char* data, int length), {
  return Module.page.saveCareer(new TextDecoder().decode(HEAPU8.subarray(data, data + length))) ? 1 : 0;
});

// Resolves to 1 when the player continues the saved career, 0 for a new one.
EM_ASYNC_JS(int, pageOfferToContinue, (), {
  return await Module.page.offerToContinue();
});

EM_JS(void, pageCareerUnread, (const char* data, int length), {
  Module.page.careerUnread(new TextDecoder().decode(HEAPU8.subarray(data, data + length)));
});

// The bytes of a career file the player loads into the page, for
// checkCareer: their count, then the bytes themselves.
EM_JS(double, pageReadCareerToCheck, (), {
  Module.careerToCheck = Module.page.careerToCheck();
  return Module.careerToCheck.length;
});

EM_JS(void, pageTakeCareerToCheck, (char* data), {
  HEAPU8.set(Module.careerToCheck, data);
});

// Empty when the file reads as a career; otherwise why it does not.
EM_JS(void, pageCareerChecked, (const char* data, int length), {
  Module.careerToCheck = null;
  Module.page.careerChecked(new TextDecoder().decode(HEAPU8.subarray(data, data + length)));
});
// clang-format on

std::optional<std::string> savedText() {
  const int size = pageReadSavedCareer(static_cast<int>(kart::kLargestCareerText));
  if (size < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  pageTakeSavedCareer(text.data());
  return text;
}

class CareerInPage final : public kart::CareerSavedAtMainMenu {
 public:
  explicit CareerInPage(const kart::CareerStart& start) : CareerSavedAtMainMenu(start) {}

 private:
  // The page says so itself when the browser refuses to save it.
  bool save(const std::string& text) override {
    return pageSaveCareer(text.data(), static_cast<int>(text.size())) != 0;
  }
};

// A count of bytes from the page: never negative, and beyond any limit when
// too large for the count's type.
std::uint64_t byteCount(double bytes) {
  if (!(bytes > 0)) return 0;
  return bytes < 0x1p63 ? static_cast<std::uint64_t>(bytes) : std::numeric_limits<std::uint64_t>::max();
}

void tellChecked(const kart::CareerReadResult& read) {
  const std::string why = read.ok() ? std::string() : read.portugueseMessage();
  pageCareerChecked(why.data(), static_cast<int>(why.size()));
}

}  // namespace

// A career file the player loads is judged as the terminal program judges
// its career file, by the same rules (web/game_bridge.mjs calls these on a
// module created without running main). First by its size alone, before the
// page reads it:
extern "C" EMSCRIPTEN_KEEPALIVE void checkCareerFileSize(double bytes) {
  tellChecked(kart::checkCareerSize(byteCount(bytes)));
}

// Then by its whole text, with the same strict reader as a saved career;
// bytes beyond the limit are not even taken.
extern "C" EMSCRIPTEN_KEEPALIVE void checkCareer() {
  const std::uint64_t size = byteCount(pageReadCareerToCheck());
  kart::CareerReadResult read = kart::checkCareerSize(size);
  if (read.ok()) {
    std::string text(static_cast<std::size_t>(size), '\0');
    pageTakeCareerToCheck(text.data());
    read = kart::readCareerText(text);
  }
  tellChecked(read);
}

int main() {
  kart::WebMonotonicClock clock;
  kart::WebTimeOfDayClock timeOfDay;
  kart::WebTerminal terminal;
  kart::Console console(terminal, clock, timeOfDay);
  // A saved career that reads back is offered to continue; one that does not
  // is told in Portuguese, and a new career starts (the page sets the text
  // aside first).
  const kart::CareerStart start =
      kart::chooseCareerStart(savedText(), {[] { return pageOfferToContinue() != 0; },
                                            [](const kart::CareerReadResult& why) {
                                              const std::string note = why.portugueseMessage();
                                              pageCareerUnread(note.data(), static_cast<int>(note.size()));
                                              return true;
                                            }});
  CareerInPage career(start);
  return terminal.finish(console.screen(), career.play(console));
}
