// What /proc tells about another process, for the pseudo-terminal driver:
// time on CPU in nanoseconds (from schedstat, which counts every run, where
// the clock ticks of utime and stime miss the short ones), how often it went
// to sleep, and its peak resident size. The parsers take the files' text, so that they can be tested on
// lines written by hand.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kart::bench {

struct ProcessSample {
  std::uint64_t cpuNanos = 0;             // time on CPU, the first field of schedstat
  std::uint64_t voluntarySwitches = 0;    // times it blocked: one per wake-up
  std::uint64_t involuntarySwitches = 0;  // times it was preempted
  std::uint64_t peakResidentKiB = 0;      // VmHWM
};

// Reads /proc/<pid>/schedstat and /proc/<pid>/status; nullopt once the
// process is gone.
std::optional<ProcessSample> sampleProcess(pid_t pid);

// The time on CPU, in nanoseconds, from the text of /proc/<pid>/schedstat:
// "on-CPU waiting timeslices".
std::optional<std::uint64_t> cpuNanosFromSchedstat(std::string_view schedstat);

// The number after "key:" at the start of a line of /proc/<pid>/status.
std::optional<std::uint64_t> statusField(std::string_view status, std::string_view key);

// The whole of a small file, or nullopt when it cannot be read.
std::optional<std::string> readSmallFile(const std::string& path);

}  // namespace kart::bench
