// Placeholder decoder: printable ASCII, Enter, Backspace and Ctrl+C only.
#include "console/key_decoder.h"

namespace kart {

void KeyDecoder::feed(std::string_view bytes, std::int64_t, std::vector<Key>& keys) {
  for (unsigned char b : bytes) {
    if (b == '\r') keys.push_back(Key::of(KeyCode::Enter));
    else if (b == 0x7F || b == 0x08) keys.push_back(Key::of(KeyCode::Backspace));
    else if (b == 0x03) keys.push_back(Key::of(KeyCode::Break));
    else if (b >= 32 && b < 127) keys.push_back(Key::typed(b));
  }
}
std::optional<std::int64_t> KeyDecoder::deadline() const { return std::nullopt; }
void KeyDecoder::expire(std::int64_t, std::vector<Key>&) {}
void KeyDecoder::reset() { pending_.clear(); }

}  // namespace kart
