// Feeds arbitrary lines to the typed-text rule. A converted text is always a run
// of the line's own characters, so never longer than it; an unquoted answer
// holds no comma and ends in no blank; blanks before the line change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/typed_answer.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kart::TextView line(data, size);
  const std::optional<kart::Text> text = kart::parseTypedText(line);

  require(kart::parseTypedText(kart::cp850(" \t\n") + kart::Text(line)) == text);
  if (!text) return 0;
  require(text->size() <= line.size());
  require(line.find(*text) != kart::TextView::npos);

  const std::size_t start = line.find_first_not_of(kart::cp850(" \t\n"));
  const bool quoted = start != kart::TextView::npos && line[start] == '"';
  if (quoted) {
    require(text->find('"') == kart::Text::npos);
  } else {
    require(text->find(',') == kart::Text::npos);
    require(text->empty() || text->back() != ' ');
  }
  return 0;
}
