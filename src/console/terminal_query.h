// Asking the terminal what it is, for the one thing its TERM cannot be
// trusted to say: whether an erase paints the background in force. TERM
// survives sudo, su and ssh, so inside GNU screen it may name the terminal
// around screen; an answer comes from whichever program draws the window.
// The query asks for XTVERSION (the terminal's name and version), then the
// secondary and the primary device attributes. Every terminal answers the
// last, and answers in order, so its answer means nothing more is coming.
// No I/O here: the terminal layer writes the query and passes on what it
// reads; the key decoder drops answers that come later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kart {

// XTVERSION (CSI > q), DA2 (CSI > c), DA1 (CSI c).
inline constexpr std::string_view kTerminalQuery = "\x1b[>q\x1b[>c\x1b[c";

// Finds, byte by byte, the end of the primary device attributes' answer
// (CSI ? Ps ; ... c), which ends the terminal's answer. It holds no more
// than a state, so that a signal handler can use it too.
class AnswerEnd {
 public:
  // Whether c is the last byte of such an answer.
  constexpr bool endsWith(char c) {
    if (c == '\x1b') {
      state_ = State::Escape;
      return false;
    }
    const bool digit = c >= '0' && c <= '9';
    switch (state_) {
      case State::Escape: state_ = c == '[' ? State::Csi : State::Outside; break;
      case State::Csi: state_ = c == '?' ? State::Question : State::Outside; break;
      case State::Question: state_ = digit ? State::Numbers : State::Outside; break;
      case State::Numbers:
        if (c == 'c') {
          state_ = State::Outside;
          return true;
        }
        if (!digit && c != ';') state_ = State::Outside;
        break;
      case State::Outside: break;
    }
    return false;
  }

 private:
  enum class State { Outside, Escape, Csi, Question, Numbers };
  State state_ = State::Outside;
};

// What the terminal has said so far.
class TerminalAnswer {
 public:
  // Everything read since the query was sent, keys typed meanwhile included.
  void read(std::string_view bytes);

  // XTVERSION's text, such as "XTerm(379)" or "tmux 3.3a"; empty if none.
  const std::string& version() const { return version_; }
  // The first number of the secondary device attributes (83 GNU screen,
  // 84 tmux, 85 rxvt-unicode, 65 VTE, ...), -1 if none came.
  int secondaryId() const { return secondaryId_; }
  // The primary device attributes came: the other answers are in, or none will be.
  bool complete() const { return complete_; }

 private:
  void scan();

  std::string received_;
  std::string version_;
  int secondaryId_ = -1;
  AnswerEnd end_;
  bool complete_ = false;
};

// While the answer may still be coming, after the wait before the first frame
// (a slow or lossy link splits it, with gaps longer than the lone Esc's
// 25 ms): holds a sequence that begins as an answer does (DCS > |, CSI >,
// CSI ?) and goes on as one, its bytes at most kGapNanos apart, and drops it
// whole once it ends (ST, or a final 'c'); anything else passes on as typed,
// in order. No I/O and no clock: the terminal device says when bytes came.
class AnswerHold {
 public:
  // The longest gap between two bytes of one held sequence.
  static constexpr std::int64_t kGapNanos = 250'000'000;
  // The longest sequence held; a longer one is no answer.
  static constexpr std::size_t kLongest = 256;

  // Bytes read at `now`; returns what passes on as keys.
  std::string feed(std::string_view bytes, std::int64_t now);
  // When what is held goes out as keys if nothing follows; none when
  // nothing is held.
  std::optional<std::int64_t> deadline() const;
  // What is held, as keys: at the deadline, or once no answer is expected.
  std::string release();

 private:
  enum class State { Idle, Escape, Csi, Parameters, Dcs, DcsVersion, String, StringEscape };
  // One byte; appends to `out` what passes on.
  void step(char c, std::string& out);

  State state_ = State::Idle;
  std::string held_;
  std::int64_t lastByte_ = 0;
};

}  // namespace kart
