// The renderer's diff on the game's own screens: an unchanged screen (the
// scan alone), one typed character, the menu redrawn after an answer that
// matched nothing, a change of screen, and a full repaint after invalidate.
// The screens come from headless play, so they are the game's, not made up.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/game_loop.h"
#include "career/menus.h"
#include "console/console.h"
#include "console/renderer.h"
#include "support/answering_terminal.h"
#include "support/harness.h"

namespace {

using kart::Renderer;
using kart::TextScreen;

// The frames of title menu, name entry and one main menu redraw.
const std::vector<TextScreen>& frames() {
  static const std::vector<TextScreen> shown = [] {
    std::vector<TextScreen> out;
    kart::testing::VirtualClock clock;
    kart::testing::FixedTimeOfDay timeOfDay;
    kart::bench::AnsweringTerminal terminal(clock);
    kart::Console console(terminal, clock, timeOfDay);
    kart::CareerState career;
    terminal.typeLines({"1", "Ana", "Azul", "9"});
    terminal.onPresent = [&](const TextScreen& screen) { out.push_back(screen); };
    // Stops at the main menu drawn again after "9".
    terminal.stopHere = [&] { return terminal.lastEvent() == "Enter after \"9\""; };
    kart::runGame(console, career);
    return out;
  }();
  return shown;
}

// The index of the frame that followed an event.
std::size_t frameAfter(std::size_t fromEnd) { return frames().size() - 1 - fromEnd; }

// Goes from `before` to `after` and back in each iteration: two diffs, so
// the time per transition is half the iteration (items count transitions).
void Transition(benchmark::State& state, std::size_t beforeFromEnd, std::size_t afterFromEnd) {
  const TextScreen& before = frames()[frameAfter(beforeFromEnd)];
  const TextScreen& after = frames()[frameAfter(afterFromEnd)];
  Renderer renderer;
  renderer.render(before);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = renderer.render(after);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(renderer.render(before));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2));
  state.counters["bytes"] = static_cast<double>(bytes);
}
// From the end: 0 the redrawn menu, 1 the menu with "9" typed, 2 the menu
// before typing, 3 the name entry after the team name.
BENCHMARK_CAPTURE(Transition, menu_redraw, 1, 0);
BENCHMARK_CAPTURE(Transition, typed_key, 2, 1);
BENCHMARK_CAPTURE(Transition, new_screen, 3, 2);

void Unchanged(benchmark::State& state) {
  const TextScreen& screen = frames().back();
  Renderer renderer;
  renderer.render(screen);
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.render(screen));
  }
}
BENCHMARK(Unchanged);

void FullRepaint(benchmark::State& state) {
  const TextScreen& screen = frames().back();
  Renderer renderer;
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    const std::string out = renderer.render(screen);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FullRepaint);

}  // namespace
