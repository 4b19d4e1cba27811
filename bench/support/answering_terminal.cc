// The answering rules and the /proc reader of the headless measuring programs.
#include "support/answering_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/cp850.h"

namespace kart::bench {

void AnsweringTerminal::typeLines(std::vector<std::string> lines) {
  for (auto& line : lines) script_.push_back(std::move(line));
}

void AnsweringTerminal::present(const TextScreen& screen) {
  ++presents;
  cursorShown_ = screen.cursorShown();
  if (onPresent) onPresent(screen);
}

InputEvent AnsweringTerminal::waitInput(WaitKind, std::optional<std::int64_t> deadline, DeviceInput& input) {
  ++waits;
  deepest_ = std::min(deepest_, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
  // A pause runs out; so does the short wait after a lone Esc, as when a
  // person presses it, so that the next key is not taken for Alt.
  if (deadline && (typing_.empty() || escapeSent_)) {
    escapeSent_ = false;
    clock_.advanceTo(*deadline);
    lastEvent_ = "pause end";
    return InputEvent::Timeout;
  }
  if (typing_.empty()) {
    if (stopHere && stopHere()) return InputEvent::EndOfInput;
    if (cursorShown_) {
      // Line input shows the cursor; a key wait does not.
      if (!script_.empty()) {
        line_ = std::move(script_.front());
        script_.pop_front();
      } else {
        line_ = defaultLine ? defaultLine() : "1";
      }
      for (std::string& key : splitKeys(line_)) typing_.push_back(std::move(key));
    } else {
      line_.clear();
    }
    typing_.push_back("\r");
  }
  const std::string key = std::move(typing_.front());
  typing_.pop_front();
  clock_.advanceBy(1'000'000);
  input.bytes += key;
  escapeSent_ = key == "\x1b";
  if (key != "\r") {
    lastEvent_ = "key '" + key + "'";
  } else if (cursorShown_) {
    lastEvent_ = "Enter after \"" + line_ + "\"";
  } else {
    lastEvent_ = "Enter (key wait)";
  }
  return InputEvent::Input;
}

std::vector<std::string> splitKeys(const std::string& line) {
  std::vector<std::string> keys;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t end = i + 1;
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte == 0x1b && end < line.size() && (line[end] == '[' || line[end] == 'O')) {
      const bool csi = line[end] == '[';
      ++end;
      // CSI: parameters up to a final byte; SS3: one more byte.
      while (csi && end < line.size() && (line[end] < 0x40 || line[end] > 0x7e)) ++end;
      if (end < line.size()) ++end;
    } else if (byte >= 0xc0) {
      while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xc0) == 0x80) ++end;
    }
    keys.push_back(line.substr(i, end - i));
    i = end;
  }
  return keys;
}

std::string screenTitle(const TextScreen& screen, std::size_t maxCharacters) {
  for (int row = 1; row <= kRows; ++row) {
    Text text;
    for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(screen.displayCell(row, column).character);
    const auto first = text.find_first_not_of(' ');
    if (first == Text::npos) continue;
    const auto last = text.find_last_not_of(' ');
    Text trimmed = text.substr(first, last - first + 1);
    if (trimmed.size() > maxCharacters) trimmed.resize(maxCharacters);
    return toUtf8(trimmed);
  }
  return "(blank)";
}

ProcessMemory readProcessMemory() {
  // Plain read() into a fixed buffer: a stream would fault in pages of its
  // own on first use and show up as growth between two readings.
  ProcessMemory memory;
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return memory;
  static char buffer[8192];
  std::size_t size = 0;
  for (ssize_t n; size < sizeof buffer - 1 && (n = ::read(fd, buffer + size, sizeof buffer - 1 - size)) > 0;) {
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  buffer[size] = '\0';
  auto field = [&](const char* key) -> std::uint64_t {
    const char* at = std::strstr(buffer, key);
    return at != nullptr ? std::strtoull(at + std::strlen(key), nullptr, 10) : 0;
  };
  memory.peakResidentKiB = field("VmHWM:");
  memory.residentKiB = field("VmRSS:");
  memory.stackKiB = field("VmStk:");
  return memory;
}

}  // namespace kart::bench
