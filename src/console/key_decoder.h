// Turns the bytes a terminal sends into keystrokes: UTF-8 characters mapped to
// code page 850, control bytes, and the escape sequences of common terminals.
// It does no I/O and reads no clock: time is passed in, so that a lone Esc can
// be told from the start of a sequence by a short timeout.
//
// The decoder is a small state machine (ground; inside a UTF-8 character;
// after Esc; after Esc Esc; inside CSI, CSI [ or SS3; inside a device control
// string, and after an Esc there) whose finished sequences are looked up in
// tables of terminal keys; a key's modifiers then pick what the PC keyboard
// would have given. The terminal's answers to a query (CSI ? ... c, CSI > ...
// c, DCS > | ... ST) are no keys: they are dropped whenever they come.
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
  // How long an unfinished sequence may wait for its next byte. Terminals
  // write a whole sequence at once, so this only has to cover a split read;
  // it is kept well under what a person notices after pressing Esc.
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
  enum class State : std::uint8_t {
    Ground,
    Utf8,          // inside a multi-byte UTF-8 character
    Escape,        // after ESC
    EscapeEscape,  // after ESC ESC: Alt in front of a sequence, or two Escs
    Csi,           // after ESC [, collecting parameters
    CsiBracket,    // after ESC [ [: the Linux console's F1 to F5
    Ss3,           // after ESC O, collecting parameters
    String,        // after ESC P (DCS) or ESC ] (OSC): a terminal's answer, up to ST
    StringEscape,  // after an ESC inside one: ST (ESC \) ends it
  };

  void step(unsigned char byte, std::vector<Key>& keys);
  // One step for each state of the decoder.
  void stepGround(unsigned char b, std::vector<Key>& keys);
  void stepUtf8(unsigned char b, std::vector<Key>& keys);
  void stepEscape(unsigned char b, std::vector<Key>& keys);
  void stepEscapeEscape(unsigned char b, std::vector<Key>& keys);
  void stepCsi(unsigned char b, std::vector<Key>& keys);
  void stepCsiBracket(unsigned char b, std::vector<Key>& keys);
  void stepSs3(unsigned char b, std::vector<Key>& keys);
  void stepString(unsigned char b, std::vector<Key>& keys);
  void stepStringEscape(unsigned char b, std::vector<Key>& keys);
  void startUtf8(unsigned char lead);
  // A control byte or a non-ASCII byte cannot be part of a sequence: the
  // sequence was cut short, and the byte counts on its own.
  void cutShort(unsigned char b, std::vector<Key>& keys);
  void settle(std::vector<Key>& keys);
  // Keeps a parameter byte, or marks the sequence overlong past the limit.
  void collectParam(unsigned char b);
  void finishCsi(unsigned char final, std::vector<Key>& keys);
  void finishSs3(unsigned char final, std::vector<Key>& keys);
  void emit(std::optional<Key> key, std::vector<Key>& keys);
  void toGround();

  State state_ = State::Ground;
  bool alt_ = false;              // an extra ESC came first: the key was pressed with Alt
  std::string params_;            // parameter and intermediate bytes of the sequence
  bool overlong_ = false;         // more parameter bytes than any key sends (or a string not empty)
  char32_t codePoint_ = 0;        // UTF-8 character so far
  int utf8Left_ = 0;              // continuation bytes still expected
  unsigned char utf8Low_ = 0x80;  // the range allowed for the next one
  unsigned char utf8High_ = 0xBF;
  std::int64_t lastByteAt_ = 0;
};

}  // namespace kart
