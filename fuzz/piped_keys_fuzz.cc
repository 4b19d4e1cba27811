// Feeds arbitrary bytes to PipedKeys in arbitrary reads and takes them with
// arbitrary waits. Whatever the split, every byte comes out once and in
// order (line ends as Enter), no piece is longer than kMostAtOnce, pieces
// end between keys (a decoder fed them never waits for the rest of a
// sequence, unless one is longer than a piece may be), and the pieces decode
// to the same keys as the whole input at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/piped_keys.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// What the line-end rule makes of the input: LF and CR LF are one CR.
std::string asEnters(std::string_view bytes) {
  std::string out;
  bool afterReturn = false;
  for (char c : bytes) {
    if (c == '\n' && afterReturn) {
      afterReturn = false;
      continue;
    }
    afterReturn = c == '\r';
    out += c == '\n' ? '\r' : c;
  }
  return out;
}

std::vector<kart::Key> decode(std::string_view bytes) {
  kart::KeyDecoder decoder;
  std::vector<kart::Key> keys;
  decoder.feed(bytes, 0, keys);
  decoder.expire(kart::KeyDecoder::kEscapeTimeoutNanos, keys);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kart::PipedKeys piped;
  kart::KeyDecoder decoder;  // fed the pieces, as the console's is
  std::vector<kart::Key> keys;
  std::string input;
  std::string taken;
  std::size_t i = 0;
  // Each step: one control byte, then (for a read) up to 63 bytes of input.
  while (i < size) {
    const std::uint8_t control = data[i++];
    if ((control & 0xC0) == 0) {
      const std::size_t length = std::min<std::size_t>(control & 0x3F, size - i);
      const std::string_view bytes(reinterpret_cast<const char*>(data + i), length);
      piped.received(bytes);
      input += bytes;
      i += length;
      continue;
    }
    const kart::WaitKind kind = (control & 0x40) != 0 ? kart::WaitKind::LineInput : kart::WaitKind::KeyWait;
    std::string piece;
    if (piped.take(kind, piece) != kart::PipedKeys::Take::Taken) {
      check(piece.empty());
      continue;
    }
    check(!piece.empty() && piece.size() <= kart::PipedKeys::kMostAtOnce);
    taken += piece;
    decoder.feed(piece, 0, keys);
    // Whole keys only: the decoder waits for nothing, unless a sequence was
    // longer than any piece may be.
    check(!decoder.deadline() || piece.size() == kart::PipedKeys::kMostAtOnce);
  }
  piped.ended();
  for (std::string piece; piped.take(kart::WaitKind::LineInput, piece) == kart::PipedKeys::Take::Taken;
       piece.clear()) {
    check(piece.size() <= kart::PipedKeys::kMostAtOnce);
    taken += piece;
    decoder.feed(piece, 0, keys);
  }
  std::string rest;
  check(piped.take(kart::WaitKind::KeyWait, rest) == kart::PipedKeys::Take::Exhausted);
  check(piped.pending() == 0);
  const std::string expected = asEnters(input);
  check(taken == expected);
  decoder.expire(kart::KeyDecoder::kEscapeTimeoutNanos, keys);
  check(keys == decode(expected));
  return 0;
}
