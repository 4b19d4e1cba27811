// The line editor on the headless console, one key per wait as a person
// types: plain typing of a line, a line edited with the cursor and
// insert keys, and the same typing with every frame rendered, which is the
// whole in-process part of a key's echo (decode, edit, diff).
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "console/renderer.h"
#include "support/answering_terminal.h"
#include "support/harness.h"

namespace {

void EditLines(benchmark::State& state, const std::string& line, bool render) {
  kart::testing::VirtualClock clock;
  kart::testing::FixedTimeOfDay timeOfDay;
  kart::bench::AnsweringTerminal terminal(clock);
  kart::Console console(terminal, clock, timeOfDay);
  kart::Renderer renderer;
  std::size_t bytes = 0;
  if (render) terminal.onPresent = [&](const kart::TextScreen& screen) { bytes += renderer.render(screen).size(); };
  terminal.defaultLine = [&] { return line; };
  console.screen().showCursor(true);  // the terminal types only at a line input
  const std::size_t keys = kart::bench::splitKeys(line).size() + 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console.readLine("> "));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys));
  state.counters["keys"] = static_cast<double>(keys);
  benchmark::DoNotOptimize(bytes);
}

const std::string kTyped = "Equipe Azul de Corrida 2002";
// Left x3, Backspace, Home, Ins, two characters, Ctrl+Right, Del, End, Esc,
// then the line typed again.
const std::string kEdited = "Equipe Azul\x1b[D\x1b[D\x1b[D\x7f\x1b[H\x1b[2~xy\x1b[1;5C\x1b[3~\x1b[F\x1b" "Equipe";

BENCHMARK_CAPTURE(EditLines, typed, kTyped, false);
BENCHMARK_CAPTURE(EditLines, edited, kEdited, false);
BENCHMARK_CAPTURE(EditLines, typed_and_rendered, kTyped, true);

}  // namespace
