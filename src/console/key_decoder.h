// Turns the bytes a terminal sends into keystrokes: UTF-8 characters mapped to
// code page 850, control bytes, and the escape sequences of common terminals.
// It does no I/O and reads no clock: time is passed in, so that a lone Esc can
// be told from the start of a sequence by a short timeout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace kart {

class KeyDecoder {
 public:
  // How long an unfinished sequence may wait for its next byte.
  static constexpr std::int64_t kEscapeTimeoutNanos = 25'000'000;

  // Decodes bytes received at nowNanos and appends every complete key.
  // Bytes that form no key (unknown sequences, invalid UTF-8) are dropped.
  void feed(std::string_view bytes, std::int64_t nowNanos, std::vector<Key>& keys);
  // While an unfinished sequence waits: the time at which expire() settles it.
  std::optional<std::int64_t> deadline() const;
  // Settles an unfinished sequence whose deadline has passed (a lone Esc is Esc).
  void expire(std::int64_t nowNanos, std::vector<Key>& keys);
  // Forgets any unfinished sequence.
  void reset();

 private:
  std::string pending_;
  std::int64_t pendingSince_ = 0;
};

}  // namespace kart
