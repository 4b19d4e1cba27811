// Readers of another process's /proc files.
#include "support/process_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>

namespace kart::bench {
namespace {

// Turns the text of a process's schedstat and status files into one sample of four counters.
// sampleProcess reads both files whole, passes the text to the field parsers, and gives a result
// only when all four numbers parse. Both parsers end in numberAt, which skips blanks, reads
// decimal digits and ignores what follows, so "\t 5124 kB" gives 5124. Nothing is kept between
// calls.
std::optional<std::uint64_t> numberAt(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::uint64_t value = 0;
  // A value too large for 64 bits ends in an error here, as does text without a leading digit or
  // with a sign.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end == text.data()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint64_t> cpuNanosFromSchedstat(std::string_view schedstat) {
  // Three numbers: the first must be followed by a blank, or it was cut short.
  const std::size_t blank = schedstat.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view first = schedstat.substr(0, blank);
  // numberAt would skip a leading tab, so the digit is demanded here first; a leading space
  // already leaves this piece empty.
  if (first.empty() || first.front() < '0' || first.front() > '9') return std::nullopt;
  return numberAt(first);
}

std::optional<std::uint64_t> statusField(std::string_view status, std::string_view key) {
  for (std::size_t start = 0; start < status.size();) {
    std::size_t end = status.find('\n', start);
    if (end == std::string_view::npos) end = status.size();
    const std::string_view line = status.substr(start, end - start);
    // The key must fill the line from its start up to the colon, so "voluntary_ctxt_switches" does
    // not match inside the "nonvoluntary_ctxt_switches" line.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
      return numberAt(line.substr(key.size() + 1));
    }
    // After a last line without a newline this is size + 1, which ends the loop.
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> readSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

std::optional<ProcessSample> sampleProcess(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  // The two files are read one after the other, so the process may vanish between them; one
  // missing file discards the whole sample.
  const auto schedstat = readSmallFile(base + "/schedstat");
  const auto status = readSmallFile(base + "/status");
  if (!schedstat || !status) return std::nullopt;
  const auto nanos = cpuNanosFromSchedstat(*schedstat);
  const auto voluntary = statusField(*status, "voluntary_ctxt_switches");
  const auto involuntary = statusField(*status, "nonvoluntary_ctxt_switches");
  const auto peak = statusField(*status, "VmHWM");
  // A zombie has no memory figures left: it is gone for our purposes.
  if (!nanos || !voluntary || !involuntary || !peak) return std::nullopt;
  return ProcessSample{*nanos, *voluntary, *involuntary, *peak};
}

}  // namespace kart::bench
