// The hand-out rules of keys read ahead from a file or a pipe.
#include "console/piped_keys.h"

#include <vector>

namespace kart {

void PipedKeys::received(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\n' && afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      continue;
    }
    afterCarriageReturn_ = c == '\r';
    buffer_ += c == '\n' ? '\r' : c;
  }
}

// Scans at most kMostAtOnce bytes ahead, so that a piece handed out is never
// longer, even inside a sequence that never ends.
PipedKeys::Boundary PipedKeys::nextBoundary() {
  std::vector<Key> keys;
  while (scanned_ < buffer_.size() && scanned_ < kMostAtOnce) {
    // The time never advances here, so nothing is settled by a timeout.
    scanner_.feed(std::string_view(buffer_).substr(scanned_, 1), 0, keys);
    ++scanned_;
    if (!keys.empty()) {
      keySeen_ = true;
      keyWasEnter_ = keys.back().code == KeyCode::Enter;
      keys.clear();
    }
    if (scanner_.deadline()) continue;  // inside a sequence or a character
    const bool key = keySeen_;
    keySeen_ = false;
    return key ? Boundary::Key : Boundary::NoKey;
  }
  return Boundary::None;
}

void PipedKeys::handOut(std::size_t count, std::string& bytes) {
  bytes.append(buffer_, 0, count);
  buffer_.erase(0, count);
  scanned_ -= count;
}

PipedKeys::Next PipedKeys::next(WaitKind kind, bool hasDeadline, std::string& bytes) {
  if (kind != WaitKind::Pause && take(kind, bytes) == Take::Taken) return Next::Bytes;
  if (ended_) return hasDeadline ? Next::WaitForDeadline : Next::EndOfInput;
  return kind == WaitKind::Pause ? Next::WaitForDeadline : Next::ReadMore;
}

PipedKeys::Take PipedKeys::take(WaitKind kind, std::string& bytes) {
  // Whole keys, up to the first (key wait) or up to an Enter (line input);
  // bytes that form no key go along with the key after them.
  std::size_t whole = 0;  // the buffer's bytes up to the last boundary
  bool anyKey = false;
  for (Boundary b; (b = nextBoundary()) != Boundary::None;) {
    whole = scanned_;
    if (b == Boundary::NoKey) continue;
    anyKey = true;
    if (kind != WaitKind::LineInput || keyWasEnter_ || whole >= kMostAtOnce) break;
  }
  if (!anyKey) {
    if (scanned_ >= kMostAtOnce) {
      whole = scanned_;  // a sequence that never ends: the decoder drops it
    } else if (ended_) {
      whole = buffer_.size();  // the rest as it stands: the decoder settles it
    }
    // Otherwise bytes that form no key go out now, and an unfinished key
    // waits for the rest of it.
  }
  if (whole == 0) return ended_ ? Take::Exhausted : Take::NeedMore;
  handOut(whole, bytes);
  return Take::Taken;
}

}  // namespace kart
