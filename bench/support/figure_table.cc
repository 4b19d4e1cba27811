// Rows of the budget table and the small statistics behind them.
#include "support/figure_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kart::bench {
namespace {

// A cell never carries the table's separators.
std::string cell(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

FigureRow atMost(std::string figure, double measured, double limit, const std::string& unit,
                 std::string budget) {
  FigureRow row;
  row.figure = std::move(figure);
  const int decimals = measured == std::floor(measured) ? 0 : measured < 10 ? 3 : 1;
  row.measured = fixed(measured, decimals) + (unit.empty() ? "" : " " + unit);
  row.budget = std::move(budget);
  row.ratio = limit > 0 ? fixed(measured / limit, 2) : "-";
  row.verdict = measured <= limit ? Verdict::Met : Verdict::Missed;
  return row;
}

void printRow(std::ostream& out, const FigureRow& row) {
  const char* verdict = row.verdict == Verdict::Met ? "ok" : row.verdict == Verdict::Missed ? "MISSED" : "-";
  out << cell(row.figure) << '\t' << cell(row.measured) << '\t' << cell(row.budget) << '\t'
      << cell(row.ratio.empty() ? "-" : row.ratio) << '\t' << verdict << '\n';
}

std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank: the smallest value with at least p percent at or below it.
  const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
  const std::size_t index = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
  return values[index];
}

}  // namespace kart::bench
