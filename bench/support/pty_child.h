// A program run on a fresh 80x25 pseudo-terminal, as a person runs it in a
// terminal window. The driver holds the other side: it writes keys into it,
// and reads what the program writes into a small VT screen, noting when each
// piece arrived, so that frames can be timed by what they show.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vt_interpreter.h"

namespace kart::bench {

// Nanoseconds on CLOCK_MONOTONIC, the clock of every time below.
std::int64_t monotonicNanos();

// What xterm 379 answers to XTVERSION and the two device attributes.
inline constexpr std::string_view kXtermAnswer =
    "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;18;21;22c";

class PtyChild {
 public:
  // Starts argv[0] with its arguments, TERM set and COLORTERM unset. Throws
  // std::runtime_error when there is no pseudo-terminal or no such program.
  // The primary device attributes query (CSI c) is answered with `answer`,
  // as a terminal would, unless it is empty.
  explicit PtyChild(const std::vector<std::string>& argv, const std::string& term = "xterm-256color",
                    std::string_view answer = kXtermAnswer);
  ~PtyChild();  // a child still running is killed and reaped
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  pid_t pid() const { return pid_; }
  // Taken in the child just before execv.
  std::int64_t execNanos() const { return *execStamp_; }

  // Reads until `done` holds (asked after every read), the timeout passes or
  // the output ends; the arrival time of the read after which it held.
  std::optional<std::int64_t> readUntil(const std::function<bool()>& done, std::int64_t timeoutNanos);
  // Reads whatever arrives during the given time.
  void readFor(std::int64_t nanos);
  void send(std::string_view bytes);
  // Gives the terminal a new size, as a window resized (the child hears
  // SIGWINCH); the small VT screen stays 80x25.
  void resize(unsigned short rows, unsigned short columns);
  // Waits for the child to end by itself, reading meanwhile: its exit status
  // (128 + n after signal n), or nullopt after the timeout.
  std::optional<int> waitExit(std::int64_t timeoutNanos);

  const testing::VtInterpreter& screen() const { return screen_; }
  bool rowHas(int row, std::string_view text) const;
  std::uint64_t bytesRead() const { return bytes_; }
  bool outputEnded() const { return ended_; }

 private:
  // One read if something arrives before the deadline; false when nothing did.
  bool readOnce(std::int64_t deadline);

  pid_t pid_ = -1;
  int master_ = -1;
  std::int64_t* execStamp_ = nullptr;  // shared with the child
  testing::VtInterpreter screen_{25, 80};
  std::uint64_t bytes_ = 0;
  bool ended_ = false;
  std::optional<int> status_;
  std::string answer_;
  std::string tail_;  // the last bytes read, for a query split over two reads
};

}  // namespace kart::bench
