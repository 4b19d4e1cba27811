// The one table every measuring program feeds: a figure, what was measured,
// the budget it is held to, the ratio of the two, and whether the budget was
// met. Each program prints its rows as tab-separated lines on standard output;
// bench/run-all gathers them from every program and lines them up.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace kart::bench {

enum class Verdict { Met, Missed, Reported };

struct FigureRow {
  std::string figure;
  std::string measured;
  std::string budget;  // names the reference the ratio is taken against
  std::string ratio;
  Verdict verdict = Verdict::Reported;
};

// A row held to "measured <= limit": the ratio is measured / limit.
FigureRow atMost(std::string figure, double measured, double limit, const std::string& unit,
                 std::string budget);

// figure \t measured \t budget \t ratio \t ok|MISSED|-
void printRow(std::ostream& out, const FigureRow& row);

// A number with a fixed count of decimals ("0.25"), or "-" when not finite.
std::string fixed(double value, int decimals);

// The nearest-rank percentile (0 < p <= 100) of the values; 0 when empty.
double percentile(std::vector<double> values, double p);

}  // namespace kart::bench
