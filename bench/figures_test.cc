// The readings and statistics behind the table: a wrong field of /proc or an
// off-by-one percentile would pass a budget that is missed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/figure_table.h"
#include "support/process_probe.h"

namespace kart::bench {
namespace {

TEST(CpuNanosFromSchedstat, TakesTheFirstOfItsThreeNumbers) {
  struct Case {
    std::string schedstat;
    std::optional<std::uint64_t> nanos;
  };
  // on-CPU nanoseconds, nanoseconds waiting to run, timeslices
  const Case cases[] = {
      {"123456789 2000 17\n", 123456789},
      {"0 0 0\n", 0},
      {"123456789", std::nullopt},  // cut short
      {"", std::nullopt},
      {"x 1 2\n", std::nullopt},
  };
  // A first number with nothing after it gives no value, so a reading cut off in mid-number cannot
  // pass for a smaller CPU time.
  for (const Case& c : cases) EXPECT_EQ(cpuNanosFromSchedstat(c.schedstat), c.nanos) << c.schedstat;
}

TEST(StatusField, FindsTheWholeKeyOnly) {
  const std::string status =
      "Name:\tkartovenza\nVmPeak:\t   9000 kB\nVmHWM:\t    3400 kB\n"
      "voluntary_ctxt_switches:\t12\nnonvoluntary_ctxt_switches:\t3\n";
  EXPECT_EQ(statusField(status, "VmHWM"), 3400u);
  EXPECT_EQ(statusField(status, "voluntary_ctxt_switches"), 12u);  // not the nonvoluntary line
  EXPECT_EQ(statusField(status, "nonvoluntary_ctxt_switches"), 3u);
  // An absent key gives no value rather than 0, which would look like a real reading.
  EXPECT_EQ(statusField(status, "VmRSS"), std::nullopt);
  EXPECT_EQ(statusField(status, "Name"), std::nullopt);  // not a number
}

TEST(SampleProcess, ReadsALiveProcessAndNotAMissingOne) {
  const auto self = sampleProcess(::getpid());
  // Ends the test on failure, because the next line dereferences the optional.
  ASSERT_TRUE(self.has_value());
  EXPECT_GT(self->peakResidentKiB, 0u);
  // This is 2147483632, far above the largest pid Linux hands out (4194304), so no process can
  // have it.
  EXPECT_FALSE(sampleProcess(0x7ffffff0).has_value());
}

TEST(Percentile, TakesTheNearestRank) {
  struct Case {
    std::vector<double> values;
    double p;
    double expected;
  };
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);  // unsorted on purpose
  // The rank is p percent of the count, rounded up, in sorted order: 50 % of four values is rank
  // 2, so {4, 1, 3, 2} gives 2 and not an average of 2.5, and 0.5 % of a hundred rounds up to rank
  // 1. No values at all give 0.
  const Case cases[] = {
      {{}, 50, 0},
      {{7}, 99, 7},
      {{3, 1, 2}, 50, 2},
      {{4, 1, 3, 2}, 50, 2},
      {hundred, 50, 50},
      {hundred, 99, 99},
      {hundred, 100, 100},
      {hundred, 0.5, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(percentile(c.values, c.p), c.expected) << c.p;
}

TEST(AtMost, JudgesAgainstTheLimit) {
  // The verdict comes from the two numbers, and a figure equal to its limit is met.
  EXPECT_EQ(atMost("f", 0.4, 1, "ms", "< 1 ms").verdict, Verdict::Met);
  EXPECT_EQ(atMost("f", 1, 1, "ms", "< 1 ms").verdict, Verdict::Met);
  EXPECT_EQ(atMost("f", 1.2, 1, "ms", "< 1 ms").verdict, Verdict::Missed);
  EXPECT_EQ(atMost("f", 0, 0, "", "0").verdict, Verdict::Met);
  const FigureRow once = atMost("f", 1, 0, "", "0");
  EXPECT_EQ(once.verdict, Verdict::Missed);
  EXPECT_EQ(once.ratio, "-");  // no ratio against a zero budget
  EXPECT_EQ(atMost("f", 3, 4, "B", "4").ratio, "0.75");
}

TEST(PrintRow, KeepsTheTableSeparatorsOutOfCells) {
  std::ostringstream out;
  // A tab parts the cells and a newline ends the row, so either one inside a cell is printed as a
  // space; the empty ratio becomes "-" to keep its column filled.
  printRow(out, {"a\tb", "1\n2", "c", "", Verdict::Missed});
  EXPECT_EQ(out.str(), "a b\t1 2\tc\t-\tMISSED\n");
}

}  // namespace
}  // namespace kart::bench
