// Feeds arbitrary bytes to the key decoder in arbitrary chunks and at
// arbitrary times. It must never crash, must produce only valid keys (never
// more keys than bytes), and must have consumed every byte once the last
// deadline has passed: nothing stays pending for ever. Bytes that arrive in
// one moment decode the same whether they come in one read or byte by byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkKeys(const std::vector<kart::Key>& keys) {
  for (const kart::Key& key : keys) {
    check(key.code <= kart::KeyCode::Bell);
    if (key.code == kart::KeyCode::Character) {
      check(key.character != 0);
    } else {
      check(key.character == 0);
    }
  }
}

// Everything fed at one moment, then settled.
std::vector<kart::Key> decodeAtOnce(std::string_view bytes, bool byteByByte) {
  kart::KeyDecoder decoder;
  std::vector<kart::Key> keys;
  if (byteByByte) {
    for (char c : bytes) decoder.feed(std::string_view(&c, 1), 0, keys);
  } else {
    decoder.feed(bytes, 0, keys);
  }
  decoder.expire(kart::KeyDecoder::kEscapeTimeoutNanos, keys);
  check(!decoder.deadline());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kart::KeyDecoder decoder;
  std::vector<kart::Key> keys;
  std::int64_t now = 0;
  std::size_t fed = 0;
  std::string all;
  std::size_t i = 0;
  // Each chunk: one control byte (its length and the time that passes before
  // it), then that many bytes.
  while (i < size) {
    const std::uint8_t control = data[i++];
    const std::size_t length = std::min<std::size_t>(control & 0x0F, size - i);
    now += static_cast<std::int64_t>(control >> 4) * 4'000'000;  // 0 to 60 ms
    if ((control & 0x0F) == 0x0F) {
      decoder.expire(now, keys);
    } else {
      decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now, keys);
      all.append(reinterpret_cast<const char*>(data + i), length);
      fed += length;
      i += length;
    }
    if (auto deadline = decoder.deadline()) check(*deadline > now);
  }
  if (auto deadline = decoder.deadline()) decoder.expire(*deadline, keys);
  check(!decoder.deadline());
  check(keys.size() <= fed);
  checkKeys(keys);
  check(decodeAtOnce(all, false) == decodeAtOnce(all, true));
  return 0;
}
