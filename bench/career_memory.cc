// Memory over a long career: plays seasons headless (every answer "1", every
// key wait Enter, pauses at once on the virtual clock, every frame through the
// renderer as on a terminal) and takes the process's figures at the main menu
// after season 10 and after the last season: peak and current resident size,
// heap in use, the stack mapping and the deepest stack seen at any wait. A
// career that keeps nothing it does not need shows the same figures at both.
//
// Usage: career_memory [seasons]   (1000 unless given). Prints rows of the
// budget table; the count of frames and bytes goes to standard error.
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "career/career_state.h"
#include "app/game_loop.h"
#include "career/menus.h"
#include "console/console.h"
#include "console/renderer.h"
#include "support/answering_terminal.h"
#include "support/figure_table.h"
#include "support/harness.h"

namespace kart::bench {
namespace {

struct Checkpoint {
  int seasonsDone = 0;
  ProcessMemory memory;
  std::uint64_t heapInUse = 0;
  std::uint64_t stackDepth = 0;
  std::uint64_t frames = 0;
};

// The same figure at both checkpoints, or the budget is missed.
FigureRow flatRow(const std::string& figure, std::uint64_t early, std::uint64_t late, const std::string& unit,
                  int earlySeasons, int lateSeasons) {
  FigureRow row;
  row.figure = figure + ", season " + std::to_string(earlySeasons) + " / " + std::to_string(lateSeasons);
  row.measured = std::to_string(early) + " / " + std::to_string(late) + " " + unit;
  row.budget = "equal";
  row.ratio = fixed(early > 0 ? static_cast<double>(late) / static_cast<double>(early) : 0, 2);
  row.verdict = early == late ? Verdict::Met : Verdict::Missed;
  return row;
}

int run(int seasons, std::uintptr_t stackBase) {
  HeadlessGame game;
  AnsweringTerminal& terminal = game.terminal;
  CareerState& career = game.career;
  Renderer& renderer = game.renderer;
  std::size_t renderedBytes = 0;
  terminal.onPresent = [&](const TextScreen& screen) { renderedBytes += renderer.render(screen).size(); };
  terminal.typeLines({"1", "Ana", "Azul"});

  const float firstSeason = career.season;
  const int early = std::min(10, seasons);
  std::optional<Checkpoint> atEarly;
  std::optional<Checkpoint> atEnd;
  std::uint64_t waitsInSeason = 0;
  float seasonSeen = firstSeason;
  bool stuck = false;
  auto take = [&](int done) {
    Checkpoint c;
    c.seasonsDone = done;
    c.memory = readProcessMemory();
    c.heapInUse = mallinfo2().uordblks;
    c.stackDepth = stackBase - terminal.deepestStack();
    c.frames = terminal.presents;
    return c;
  };
  take(0);  // the first reading faults in pages of its own: not the game's
  terminal.stopHere = [&] {
    if (career.season != seasonSeen) {
      seasonSeen = career.season;
      waitsInSeason = 0;
    }
    // A season takes a few hundred waits; many more means the answers loop.
    if (++waitsInSeason > 100000) {
      stuck = true;
      return true;
    }
    const int done = static_cast<int>(career.season - firstSeason);
    if (done == early && !atEarly) atEarly = take(done);
    if (done == seasons) {
      atEnd = take(done);
      return true;
    }
    return false;
  };

  runGame(game.console, career);
  if (stuck || !atEarly || !atEnd) {
    std::cerr << "career_memory: the career stopped after "
              << static_cast<int>(career.season - firstSeason) << " seasons"
              << (stuck ? " (the answers went round in circles)" : "") << "\n";
    return 1;
  }
  const Checkpoint& a = *atEarly;
  const Checkpoint& b = *atEnd;
  const FigureRow rows[] = {
      flatRow("memory: peak resident (VmHWM), headless", a.memory.peakResidentKiB, b.memory.peakResidentKiB, "KiB",
              a.seasonsDone, b.seasonsDone),
      flatRow("memory: resident now (VmRSS), headless", a.memory.residentKiB, b.memory.residentKiB, "KiB",
              a.seasonsDone, b.seasonsDone),
      flatRow("memory: heap in use, headless", a.heapInUse, b.heapInUse, "B", a.seasonsDone, b.seasonsDone),
      flatRow("stack: deepest stack at a wait, headless", a.stackDepth, b.stackDepth, "B", a.seasonsDone,
              b.seasonsDone),
      flatRow("stack: stack mapping (VmStk), headless", a.memory.stackKiB, b.memory.stackKiB, "KiB", a.seasonsDone,
              b.seasonsDone),
  };
  for (const FigureRow& row : rows) printRow(std::cout, row);
  std::cerr << "career_memory: " << b.seasonsDone << " seasons, " << b.frames << " frames, " << renderedBytes
            << " bytes rendered\n";
  return 0;
}

}  // namespace
}  // namespace kart::bench

int main(int argc, char** argv) {
  const int seasons = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (seasons < 1) {
    std::cerr << "usage: career_memory [seasons]\n";
    return 2;
  }
  return kart::bench::run(seasons, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
}
