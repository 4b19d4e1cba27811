// Feeds arbitrary texts to the career reader. A text it accepts writes back
// to a text that reads to the same career and random state and writes the
// same again; a text it refuses names a line of the text (or the one after
// its end) and a reason, and its messages carry no control byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/career_text.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool printable(const std::string& message) {
  return std::all_of(message.begin(), message.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The Portuguese message is UTF-8 with accents, but no control byte either.
bool withoutControls(const std::string& message) {
  return std::none_of(message.begin(), message.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kart::CareerReadResult read = kart::readCareerText(text);
  if (!read.ok()) {
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                       (text.empty() || text.back() != '\n' ? 1 : 0);
    require(read.errorLine >= 1 && read.errorLine <= lines + 1);
    require(!read.error.empty());
    const std::string line = std::to_string(read.errorLine) + ": ";
    require(read.message() == "line " + line + read.error);
    require(printable(read.message()));
    require(read.portugueseMessage().starts_with("linha " + line));
    require(withoutControls(read.portugueseMessage()));
    require(read.career == kart::CareerState{});
    return 0;
  }
  const std::string written = kart::writeCareerText(read.career, read.randomState);
  const kart::CareerReadResult again = kart::readCareerText(written);
  require(again.ok());
  require(again.career == read.career);
  require(again.randomState == read.randomState);
  require(kart::writeCareerText(again.career, again.randomState) == written);
  return 0;
}
