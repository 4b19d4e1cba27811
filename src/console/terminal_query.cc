// The answers to the terminal query, found in whatever was read: each is
// looked for whole, so an answer split over two reads is found once the
// second is in, and typed keys around the answers are ignored.
#include "console/terminal_query.h"

#include <cctype>
#include <utility>

namespace kart {
namespace {

// DCS > | text ST, XTVERSION's answer.
constexpr std::string_view kVersionStart = "\x1bP>|";
constexpr std::string_view kStringEnd = "\x1b\\";
// CSI > Ps ; ... c.
constexpr std::string_view kSecondaryStart = "\x1b[>";

// Where the secondary attributes' answer starting at `from` ends (just after
// its final 'c'), or npos when it is not one (yet): a number first, then
// numbers and ';'.
std::size_t attributesEnd(std::string_view text, std::size_t from) {
  if (from >= text.size() || std::isdigit(static_cast<unsigned char>(text[from])) == 0)
    return std::string_view::npos;
  std::size_t i = from;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0 || text[i] == ';')) ++i;
  return i < text.size() && text[i] == 'c' ? i + 1 : std::string_view::npos;
}

}  // namespace

void TerminalAnswer::read(std::string_view bytes) {
  received_ += bytes;
  for (const char c : bytes) complete_ = end_.endsWith(c) || complete_;
  scan();
  // Keys typed while an answer is awaited: only the latest bytes can still
  // hold the start of one.
  constexpr std::size_t kKept = 256;
  if (received_.size() > 2 * kKept) received_.erase(0, received_.size() - kKept);
}

void TerminalAnswer::scan() {
  const std::string_view text = received_;
  if (const std::size_t start = text.find(kVersionStart); start != std::string_view::npos) {
    const std::size_t from = start + kVersionStart.size();
    if (const std::size_t end = text.find(kStringEnd, from); end != std::string_view::npos) {
      version_ = std::string(text.substr(from, end - from));
    }
  }
  if (const std::size_t start = text.find(kSecondaryStart); start != std::string_view::npos) {
    const std::size_t from = start + kSecondaryStart.size();
    if (attributesEnd(text, from) != std::string_view::npos) {
      int id = 0;
      for (std::size_t i = from; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        if (id < 100'000) id = id * 10 + (text[i] - '0');
      }
      secondaryId_ = id;
    }
  }
}

std::string AnswerHold::feed(std::string_view bytes, std::int64_t now) {
  std::string out;
  // A gap too long: what was held was typed.
  if (state_ != State::Idle && now - lastByte_ > kGapNanos) out += release();
  for (const char c : bytes) step(c, out);
  lastByte_ = now;
  return out;
}

std::optional<std::int64_t> AnswerHold::deadline() const {
  if (state_ == State::Idle) return std::nullopt;
  return lastByte_ + kGapNanos;
}

std::string AnswerHold::release() {
  state_ = State::Idle;
  return std::exchange(held_, {});
}

void AnswerHold::step(char c, std::string& out) {
  const bool digit = c >= '0' && c <= '9';
  const auto hold = [&](State next) {
    held_ += c;
    state_ = held_.size() > kLongest ? State::Idle : next;
    if (state_ == State::Idle) out += std::exchange(held_, {});
  };
  const auto drop = [&] {
    held_.clear();
    state_ = State::Idle;
  };
  const auto passOn = [&] {
    out += release();
    // The byte that showed it was no answer may begin one itself.
    if (c == '\x1b') {
      hold(State::Escape);
    } else {
      out += c;
    }
  };
  switch (state_) {
    case State::Idle: return passOn();  // nothing is held
    case State::Escape:
      if (c == 'P') return hold(State::Dcs);
      if (c == '[') return hold(State::Csi);
      return passOn();
    case State::Csi:
      if (c == '>' || c == '?') return hold(State::Parameters);
      return passOn();
    case State::Parameters:
      if (digit || c == ';') return hold(State::Parameters);
      if (c == 'c') return drop();  // the device attributes, whole
      return passOn();
    case State::Dcs:
      if (c == '>') return hold(State::DcsVersion);
      return passOn();
    case State::DcsVersion:
      if (c == '|') return hold(State::String);
      return passOn();
    case State::String: return hold(c == '\x1b' ? State::StringEscape : State::String);
    case State::StringEscape:
      if (c == '\\') return drop();  // ST: the version string, whole
      return passOn();
  }
}

}  // namespace kart
