// Program entry in the browser page: the same game as the terminal program,
// on the page's grid of text and clocks, with the career saved in the
// browser's storage as the text of a career file.
#include <emscripten.h>

#include <optional>
#include <string>

#include "app/career_saved_at_main_menu.h"
#include "console/console.h"
#include "console/web/web_terminal.h"

namespace {

// What the page saves and asks, through Module.page (web/game_bridge.mjs). Texts
// cross as UTF-8 bytes with their length, so that any stored text arrives
// whole, even one with a NUL in it.
// clang-format off
// Reads the saved text once; returns its length in UTF-8, or -1 when
// nothing is saved.
EM_JS(int, pageReadSavedCareer, (), {
  const text = Module.page.savedCareer();
  Module.savedCareer = text === null ? null : new TextEncoder().encode(text);
  return text === null ? -1 : Module.savedCareer.length;
});

// Moves the text read into data, which has room for all of it.
EM_JS(void, pageTakeSavedCareer, (char* data), {
  HEAPU8.set(Module.savedCareer, data);
  Module.savedCareer = null;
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

// The text of a career file the player loads into the page, for checkCareer.
EM_JS(int, pageReadCareerToCheck, (), {
  Module.careerToCheck = new TextEncoder().encode(Module.page.careerToCheck());
  return Module.careerToCheck.length;
});

EM_JS(void, pageTakeCareerToCheck, (char* data), {
  HEAPU8.set(Module.careerToCheck, data);
  Module.careerToCheck = null;
});

// Empty when the text reads as a career; otherwise why it does not.
EM_JS(void, pageCareerChecked, (const char* data, int length), {
  Module.page.careerChecked(new TextDecoder().decode(HEAPU8.subarray(data, data + length)));
});
// clang-format on

std::optional<std::string> savedText() {
  const int size = pageReadSavedCareer();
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
  bool keep(const std::string& text) override {
    return pageSaveCareer(text.data(), static_cast<int>(text.size())) != 0;
  }
};

}  // namespace

// Reads a career file the player loads, with the same strict reader as a
// saved career, and tells the page whether it can be continued
// (web/game_bridge.mjs calls it on a module created without running main).
extern "C" EMSCRIPTEN_KEEPALIVE void checkCareer() {
  std::string text(static_cast<std::size_t>(pageReadCareerToCheck()), '\0');
  pageTakeCareerToCheck(text.data());
  const kart::CareerReadResult read = kart::readCareerText(text);
  const std::string why = read.ok() ? std::string() : read.portugueseMessage();
  pageCareerChecked(why.data(), static_cast<int>(why.size()));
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
