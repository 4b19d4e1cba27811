// Keys from a file or a pipe, handed out as a person would type them. All of
// a file is there at once, but a person types only while the game waits for
// keys: so a line input takes the next line, a key wait takes the next key
// as the press that ends it, and a pause takes nothing and runs its time.
// Keys are handed out whole (an escape sequence, a UTF-8 character), so the
// console's decoder never waits for the rest of one, and the queue of keys
// never holds more than one line: nothing is dropped, whatever the size of
// the file. No I/O: the terminal reads the bytes, this says what each wait takes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/platform.h"

namespace kart {

class PipedKeys {
 public:
  // A line input takes at most this many bytes at once (a line longer than
  // that comes in pieces), well below the console's queue of keys.
  static constexpr std::size_t kMostAtOnce = 1024;

  // Bytes read from the input, in order. A line feed, or a carriage return
  // with a line feed, is the Enter that a terminal sends as a carriage return.
  void received(std::string_view bytes);
  // The input has ended: what is left is handed out as it stands.
  void ended() { ended_ = true; }

  enum class Take {
    Taken,      // bytes were appended
    NeedMore,   // nothing whole is there yet: read more input first
    Exhausted,  // the input has ended and everything was taken
  };
  // Appends what a line input (the next line, Enter included) or a key wait
  // (the next key) takes now. A pause takes nothing and is not asked.
  Take take(WaitKind kind, std::string& bytes);

  // What a wait on piped input does, the one rule of every terminal that
  // reads a file or a pipe. A line input or a key wait takes what it needs
  // (Bytes). Otherwise: once the input has ended, a wait with a deadline
  // runs to it, so that a pause lasts its time and the keys already taken
  // are answered first, and one without ends the game (EndOfInput); before
  // the end, more input is read (ReadMore), except during a pause, which
  // reads nothing and runs its time (WaitForDeadline).
  enum class Next { Bytes, EndOfInput, ReadMore, WaitForDeadline };
  Next next(WaitKind kind, bool hasDeadline, std::string& bytes);

  // Bytes received and not yet taken.
  std::size_t pending() const { return buffer_.size(); }

 private:
  enum class Boundary {
    None,   // the buffer ends inside a key, or is all scanned
    Key,    // a whole key ends here (an Enter, when keyWasEnter_)
    NoKey,  // bytes that form no key end here (an unknown sequence)
  };
  // Decodes the buffer on from where the last call stopped, up to the next
  // point where the decoder is back in its ground state (scanned_ then).
  Boundary nextBoundary();
  void handOut(std::size_t count, std::string& bytes);

  std::string buffer_;
  bool afterCarriageReturn_ = false;
  bool ended_ = false;
  // The scan for key boundaries: scanner_ has decoded buffer_ up to scanned_.
  KeyDecoder scanner_;
  std::size_t scanned_ = 0;
  bool keySeen_ = false;  // since the last boundary
  bool keyWasEnter_ = false;
};

}  // namespace kart
