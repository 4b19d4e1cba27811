// formatNumber, the number format of every screen: integers of both widths and
// singles in plain and exponent form, the figures the menus and race screens
// print (money, seasons, levels, points).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "console/number_format.h"

namespace {

void FormatInt16(benchmark::State& state) {
  const std::array<std::int16_t, 4> values = {0, 7, -12, 32767};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kart::formatNumber(values[i++ & 3]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatInt16);

void FormatInt32(benchmark::State& state) {
  const std::array<std::int32_t, 4> values = {225000, -5000, 2147483647, 70000};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kart::formatNumber(values[i++ & 3]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatInt32);

// The single path writes the exact decimal expansion before rounding, so it
// is the one that could cost; whole numbers, fractions and exponents differ.
void FormatSingle(benchmark::State& state, float a, float b) {
  const std::array<float, 2> values = {a, b};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kart::formatNumber(values[i++ & 1]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(FormatSingle, whole, 2002.0f, 225000.0f);
BENCHMARK_CAPTURE(FormatSingle, fraction, 4.2f, -0.1f);
BENCHMARK_CAPTURE(FormatSingle, exponent, 1.5e12f, 3.4e-20f);
BENCHMARK_CAPTURE(FormatSingle, subnormal, 1.4e-45f, 1e-40f);

}  // namespace
