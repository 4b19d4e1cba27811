// The figures only the real programs on a real terminal can give, measured
// from the other side of a pseudo-terminal (80x25, TERM=xterm-256color):
//
//  - start: from exec to the first frame written, the game against
//    baseline_frame, runs taken in turns; the first frame is everything a
//    program writes before it first goes quiet, counted once per program;
//  - pauses: the opening's 2- and 3-second pauses of the game and the 1-, 2-
//    and 3-second pauses of pause_probe, in timer ticks, from the arrival of
//    the frame before each pause to that of the frame after it;
//  - wake-ups: how often the game blocked during the opening's 3-second pause
//    (voluntary context switches), which is once per deadline without a
//    polling loop;
//  - bytes: what the game writes from its start to the logo (the terminal's
//    set-up and the first frame) and to the title menu's prompt;
//  - idle: CPU ticks and wake-ups over 10 seconds at the title menu's prompt;
//  - echo: a key byte written into the terminal until the first byte of its
//    echo comes out, one key at a time with a pause between, as typed;
//  - memory: the game's peak resident size after all that, against
//    baseline_frame's once its frame is out;
//  - first frame where the terminal is known (it answers the game's query
//    as xterm does) and where it is not (nothing answers, TERM alone);
//  - windows of any size: the game's peak resident size after windows of
//    65535x65535, 65535x24, 24x65535, 79x65535 and 65535x79, against its own at
//    80x25, and the largest frame such a window costs, on a terminal known
//    to erase in black and on one whose erase leaves its own background;
//    and its time on CPU while the window changes size 1000 times a second;
//  - system calls per typed key, the game's at the title menu's prompt
//    against cat's on a raw terminal, counted by strace (when installed)
//    over the keys' stretch of time.
//
// The driver answers the game's query as xterm 379 does, except where said.
//
// Usage: pty_figures GAME BASELINE PAUSE_PROBE
// Prints rows of the budget table (support/figure_table.h) on standard output.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/figure_table.h"
#include "support/process_probe.h"
#include "support/pty_child.h"

namespace kart::bench {
namespace {

constexpr double kTickNanos = 65536.0 * 1e9 / 1193182.0;
constexpr std::int64_t kMillis = 1'000'000;
constexpr std::int64_t kSeconds = 1'000'000'000;
constexpr std::int64_t kSettle = 100 * kMillis;  // long enough to be asleep in poll() again
constexpr std::int64_t kIdle = 10 * kSeconds;
constexpr int kEchoKeys = 1000;
constexpr std::int64_t kBetweenKeys = 2 * kMillis;
constexpr int kStartRuns = 51;

std::vector<FigureRow> rows;

void failed(const std::string& figure, const std::string& why) {
  rows.push_back({figure, "failed: " + why, "-", "-", Verdict::Missed});
}

// measured <= factor x reference; the ratio is measured / reference.
FigureRow withinFactor(std::string figure, double measured, double reference, double factor,
                       const std::string& unit, const std::string& referenceName) {
  FigureRow row;
  row.figure = std::move(figure);
  row.measured = fixed(measured, 0) + " " + unit;
  row.budget = "<= " + fixed(factor, 1) + " x " + referenceName + " (" + fixed(reference, 0) + " " + unit + ")";
  row.ratio = fixed(measured / reference, 2);
  row.verdict = measured <= factor * reference ? Verdict::Met : Verdict::Missed;
  return row;
}

FigureRow pauseRow(std::string figure, std::int64_t nanos, int expectedTicks) {
  const double ticks = static_cast<double>(nanos) / kTickNanos;
  FigureRow row;
  row.figure = std::move(figure);
  row.measured = fixed(ticks, 2) + " ticks";
  row.budget = std::to_string(expectedTicks) + " ticks, within 1";
  row.ratio = fixed(ticks / expectedTicks, 3);
  row.verdict = std::abs(ticks - expectedTicks) <= 1.0 ? Verdict::Met : Verdict::Missed;
  return row;
}

std::string milliseconds(double nanos) { return fixed(nanos / 1e6, 3) + " ms"; }

// --- start and the baseline's memory -------------------------------------------

// How many bytes a program writes before it first goes quiet for a while, and
// its peak resident size then.
struct FirstFrame {
  std::uint64_t bytes = 0;
  std::uint64_t peakKiB = 0;
};

FirstFrame firstFrameOf(const std::string& program, std::string_view answer = kXtermAnswer) {
  PtyChild child({program}, "xterm-256color", answer);
  const std::int64_t giveUp = monotonicNanos() + 3 * kSeconds;
  std::uint64_t before = 0;
  do {
    before = child.bytesRead();
    child.readFor(300 * kMillis);
  } while (child.bytesRead() != before && monotonicNanos() < giveUp);
  const auto sample = sampleProcess(child.pid());
  return {child.bytesRead(), sample ? sample->peakResidentKiB : 0};
}

std::optional<double> startNanos(const std::string& program, std::uint64_t frameBytes) {
  PtyChild child({program});
  const auto arrived = child.readUntil([&] { return child.bytesRead() >= frameBytes; }, 2 * kSeconds);
  if (!arrived) return std::nullopt;
  return static_cast<double>(*arrived - child.execNanos());
}

std::uint64_t measureStart(const std::string& game, const std::string& baseline) {
  const FirstFrame gameFrame = firstFrameOf(game);
  const FirstFrame baselineFrame = firstFrameOf(baseline);
  if (gameFrame.bytes == 0 || baselineFrame.bytes == 0) {
    failed("start: exec to first frame", gameFrame.bytes == 0 ? "the game wrote nothing" : "the baseline wrote nothing");
    return baselineFrame.peakKiB;
  }
  std::vector<double> gameTimes;
  std::vector<double> baselineTimes;
  std::vector<double> ratios;  // of each run of the game to the baseline's run beside it
  for (int run = 0; run < kStartRuns; ++run) {
    const auto g = startNanos(game, gameFrame.bytes);
    const auto b = startNanos(baseline, baselineFrame.bytes);
    if (g) gameTimes.push_back(*g);
    if (b) baselineTimes.push_back(*b);
    if (g && b) ratios.push_back(*g / *b);
  }
  if (gameTimes.size() < kStartRuns || baselineTimes.size() < kStartRuns) {
    failed("start: exec to first frame", "a first frame did not arrive in 2 s");
    return baselineFrame.peakKiB;
  }
  const FirstFrame unknown = firstFrameOf(game, "");
  rows.push_back({"first frame, terminal known (it answers as xterm)", std::to_string(gameFrame.bytes) + " B",
                  "(reported) the terminal's set-up and the query included", "-", Verdict::Reported});
  rows.push_back({"first frame, terminal not known (TERM alone, no answer)", std::to_string(unknown.bytes) + " B",
                  "(reported) every cell written", "-", Verdict::Reported});
  const double gameMedian = percentile(gameTimes, 50);
  const double baselineMedian = percentile(baselineTimes, 50);
  FigureRow start = atMost("start: exec to first frame, median of " + std::to_string(kStartRuns), gameMedian / 1e6,
                           10, "ms", "< 10 ms");
  start.measured = milliseconds(gameMedian);
  rows.push_back(start);
  rows.push_back({"start: game against baseline_frame, medians",
                  milliseconds(gameMedian) + " / " + milliseconds(baselineMedian), "(reported) x baseline_frame",
                  fixed(gameMedian / baselineMedian, 2), Verdict::Reported});
  rows.push_back({"start: 90th percentile, game / baseline_frame",
                  milliseconds(percentile(gameTimes, 90)) + " / " + milliseconds(percentile(baselineTimes, 90)),
                  "(reported)", fixed(percentile(gameTimes, 90) / percentile(baselineTimes, 90), 2),
                  Verdict::Reported});
  // The noise: each side's spread, and that of the ratio of runs taken side by side.
  auto spread = [](const std::vector<double>& v, auto show) {
    return show(*std::min_element(v.begin(), v.end())) + " / " + show(percentile(v, 50)) + " / " +
           show(*std::max_element(v.begin(), v.end()));
  };
  rows.push_back({"start: game, min / median / max", spread(gameTimes, milliseconds), "(reported)", "-",
                  Verdict::Reported});
  rows.push_back({"start: baseline_frame, min / median / max", spread(baselineTimes, milliseconds), "(reported)", "-",
                  Verdict::Reported});
  rows.push_back({"start: game / baseline_frame, paired runs, p10 / median / p90",
                  fixed(percentile(ratios, 10), 2) + " / " + fixed(percentile(ratios, 50), 2) + " / " +
                      fixed(percentile(ratios, 90), 2),
                  "(reported)", fixed(percentile(ratios, 50), 2), Verdict::Reported});
  return baselineFrame.peakKiB;
}

// --- the game's session: opening pauses, idle, echo, memory -----------------------

void measureSession(const std::string& game, std::uint64_t baselinePeakKiB) {
  PtyChild child({game});
  const auto logo = child.readUntil([&] { return child.rowHas(12, "@ @@ @@ @"); }, 2 * kSeconds);
  const std::uint64_t bytesToLogo = child.bytesRead();
  const auto presentation = child.readUntil([&] { return child.rowHas(13, "O MAIS REAL JOGO"); }, 4 * kSeconds);
  if (!logo || !presentation) return failed("game session", "the opening screens did not appear");
  child.readFor(kSettle);
  const auto inPause = sampleProcess(child.pid());
  auto atPrompt = [&] { return child.rowHas(22, "Pressione o n") && child.screen().cursorVisible(); };
  const auto title = child.readUntil(atPrompt, 5 * kSeconds);
  if (!title) return failed("game session", "the title menu's prompt did not appear");
  child.readFor(kSettle);
  const auto idleStart = sampleProcess(child.pid());
  rows.push_back({"bytes: start to the logo, the terminal's set-up included", std::to_string(bytesToLogo) + " B",
                  "(reported)", "-", Verdict::Reported});
  rows.push_back({"bytes: start to the title menu's prompt", std::to_string(child.bytesRead()) + " B", "(reported)",
                  "-", Verdict::Reported});
  rows.push_back(pauseRow("pause 2 s: game's opening (real binary)", *presentation - *logo, 36));
  rows.push_back(pauseRow("pause 3 s: game's opening (real binary)", *title - *presentation, 55));
  if (inPause && idleStart) {
    rows.push_back(atMost("wake-ups during the opening's 3-s pause",
                          static_cast<double>(idleStart->voluntarySwitches - inPause->voluntarySwitches), 1, "",
                          "<= 1 (one deadline)"));
  }

  const std::uint64_t bytesBeforeIdle = child.bytesRead();
  child.readFor(kIdle);
  const auto idleEnd = sampleProcess(child.pid());
  if (!idleStart || !idleEnd) return failed("idle at the prompt", "the game is gone");
  rows.push_back(atMost("idle 10 s at a prompt: time on CPU (schedstat)",
                        static_cast<double>(idleEnd->cpuNanos - idleStart->cpuNanos) / 1e3, 0, "us", "0"));
  rows.push_back(atMost("idle 10 s at a prompt: wake-ups",
                        static_cast<double>(idleEnd->voluntarySwitches - idleStart->voluntarySwitches), 0, "", "0"));
  rows.push_back(atMost("idle 10 s at a prompt: bytes written",
                        static_cast<double>(child.bytesRead() - bytesBeforeIdle), 0, "B", "0"));

  // A digit and Backspace in turn: every key changes the line, so every key
  // has an echo, and the line ends empty.
  std::vector<double> echoes;
  for (int i = 0; i < kEchoKeys; ++i) {
    const std::uint64_t before = child.bytesRead();
    const std::int64_t sent = monotonicNanos();
    child.send(i % 2 == 0 ? "1" : "\x7f");
    const auto echoed = child.readUntil([&] { return child.bytesRead() > before; }, kSeconds);
    if (!echoed) return failed("echo", "no echo within 1 s of key " + std::to_string(i + 1));
    echoes.push_back(static_cast<double>(*echoed - sent));
    child.readFor(kBetweenKeys);
  }
  const std::string keys = " (" + std::to_string(kEchoKeys) + " keys)";
  FigureRow median = atMost("echo: key to echo, median" + keys, percentile(echoes, 50) / 1e6, 1, "ms", "< 1 ms");
  FigureRow tail = atMost("echo: key to echo, 99th percentile" + keys, percentile(echoes, 99) / 1e6, 5, "ms", "< 5 ms");
  median.measured = milliseconds(percentile(echoes, 50));
  tail.measured = milliseconds(percentile(echoes, 99));
  rows.push_back(median);
  rows.push_back(tail);
  rows.push_back({"echo: slowest key", milliseconds(percentile(echoes, 100)), "(reported)", "-", Verdict::Reported});

  const auto end = sampleProcess(child.pid());
  if (end && baselinePeakKiB > 0) {
    rows.push_back(withinFactor("memory: peak resident (VmHWM), game after the session",
                                static_cast<double>(end->peakResidentKiB), static_cast<double>(baselinePeakKiB),
                                1.5, "KiB", "baseline_frame"));
  } else {
    failed("memory: peak resident (VmHWM)", "no reading");
  }

  child.send("3\r");  // (3) - Sair
  const auto status = child.waitExit(2 * kSeconds);
  if (!status || *status != 0) {
    failed("game session", status ? "the game ended with status " + std::to_string(*status) : "the game did not quit");
  }
}

// --- windows of any size -----------------------------------------------------------

constexpr int kResizes = 5000;                     // 5 s of them
constexpr std::int64_t kResizeEvery = kMillis;  // 1000 a second

void measureWindows(const std::string& game) {
  struct Size {
    unsigned short rows, columns;
  };
  constexpr Size kHuge[] = {{65535, 65535}, {65535, 24}, {24, 65535}, {79, 65535}, {65535, 79}};
  for (const bool known : {true, false}) {
    // TERM=screen and no answer: every cell beyond the screen is painted.
    const std::string terminal = known ? "xterm (erases in black)" : "TERM=screen (erase not trusted)";
    PtyChild child({game}, known ? "xterm-256color" : "screen", known ? kXtermAnswer : "");
    auto atPrompt = [&] { return child.rowHas(22, "Pressione o n") && child.screen().cursorVisible(); };
    if (!child.readUntil(atPrompt, 8 * kSeconds)) return failed("windows: " + terminal, "no title menu");
    child.readFor(kSettle);
    const auto at80x25 = sampleProcess(child.pid());
    std::uint64_t largest = 0;
    for (const Size size : kHuge) {
      const std::uint64_t before = child.bytesRead();
      child.resize(size.rows, size.columns);
      child.readFor(200 * kMillis);
      largest = std::max(largest, child.bytesRead() - before);
    }
    child.resize(25, 80);
    child.readFor(200 * kMillis);
    const auto afterHuge = sampleProcess(child.pid());
    if (!at80x25 || !afterHuge) return failed("windows: " + terminal, "the game is gone");
    FigureRow peak;
    peak.figure = "memory: peak resident at 65535x65535 (and x24, x79 either way), " + terminal;
    peak.measured = std::to_string(afterHuge->peakResidentKiB) + " KiB";
    peak.budget = "<= 80x25's + 512 KiB (" + std::to_string(at80x25->peakResidentKiB) + " KiB)";
    peak.ratio = fixed(static_cast<double>(afterHuge->peakResidentKiB) / static_cast<double>(at80x25->peakResidentKiB), 2);
    peak.verdict = afterHuge->peakResidentKiB <= at80x25->peakResidentKiB + 512 ? Verdict::Met : Verdict::Missed;
    rows.push_back(peak);
    rows.push_back({"bytes: largest frame after a resize to those windows, " + terminal, std::to_string(largest) + " B",
                    "(reported) bounded by the painted bound, not the window", "-", Verdict::Reported});

    // 80x25 and 100x30 in turn, each for a millisecond, the output read meanwhile.
    const auto before = sampleProcess(child.pid());
    const std::int64_t start = monotonicNanos();
    for (int i = 0; i < kResizes; ++i) {
      if (i % 2 == 0) {
        child.resize(30, 100);
      } else {
        child.resize(25, 80);
      }
      child.readFor(start + (i + 1) * kResizeEvery - monotonicNanos());
    }
    const std::int64_t elapsed = monotonicNanos() - start;
    child.readFor(kSettle);
    const auto after = sampleProcess(child.pid());
    if (!before || !after) return failed("resizes: " + terminal, "the game is gone");
    const double cpuPercent =
        100.0 * static_cast<double>(after->cpuNanos - before->cpuNanos) / static_cast<double>(elapsed);
    FigureRow cpu = atMost("resizes: 1000 a second for 5 s, time on CPU (schedstat), " + terminal, cpuPercent, 5,
                           "%", "<= 5 % of a core");
    cpu.measured = fixed(cpuPercent, 2) + " % of a core";
    rows.push_back(cpu);
    child.send("3\r");  // (3) - Sair
    child.waitExit(2 * kSeconds);
  }
}

// --- system calls per key -------------------------------------------------------

constexpr int kCountedKeys = 200;

std::optional<std::string> programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The system calls strace logged (-ttt: "PID SECONDS.MICROS call(...") in
// the given stretch of time; the second half of a call that a signal or
// another thread interrupted, and signal lines, are not calls of their own.
std::size_t callsBetween(const std::string& log, double from, double to) {
  std::ifstream in(log);
  std::size_t calls = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string pid;
    double at = 0;
    std::string call;
    if (!(fields >> pid >> at >> call)) continue;
    if (at < from || at > to || call.starts_with("<...") || call.starts_with("---") || call.starts_with("+++")) {
      continue;
    }
    ++calls;
  }
  return calls;
}

// Types a digit and Backspace in turn, each after the echo of the one before.
std::optional<std::pair<double, double>> typeCountedKeys(PtyChild& child) {
  child.readFor(kSettle);
  const double from = wallSeconds();
  for (int i = 0; i < kCountedKeys; ++i) {
    const std::uint64_t before = child.bytesRead();
    child.send(i % 2 == 0 ? "1" : "\x7f");
    if (!child.readUntil([&] { return child.bytesRead() > before; }, kSeconds)) return std::nullopt;
    child.readFor(kBetweenKeys);
  }
  child.readFor(kSettle);
  return std::pair{from, wallSeconds()};
}

void measureSystemCalls(const std::string& game) {
  const std::string figure = "system calls per typed key (strace, " + std::to_string(kCountedKeys) + " keys)";
  const auto strace = programOnPath("strace");
  if (!strace) return failed(figure, "strace is not installed");
  char folder[] = "/tmp/kart-syscalls-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return failed(figure, "no temporary folder");
  const std::string gameLog = std::string(folder) + "/game.log";
  const std::string catLog = std::string(folder) + "/cat.log";

  std::optional<std::pair<double, double>> gameKeys;
  {
    PtyChild child({*strace, "-f", "-ttt", "-o", gameLog, game});
    auto atPrompt = [&] { return child.rowHas(22, "Pressione o n") && child.screen().cursorVisible(); };
    if (child.readUntil(atPrompt, 15 * kSeconds)) gameKeys = typeCountedKeys(child);
    child.send("3\r");
    child.waitExit(5 * kSeconds);
  }
  std::optional<std::pair<double, double>> catKeys;
  {
    // cat reads what a raw terminal gives it, key by key, and writes it back.
    PtyChild child({"/bin/sh", "-c", "stty raw -echo && exec \"$0\" -f -ttt -o \"$1\" cat", *strace, catLog});
    child.readFor(5 * kSettle);
    catKeys = typeCountedKeys(child);
  }
  if (gameKeys && catKeys) {
    const double perKey =
        static_cast<double>(callsBetween(gameLog, gameKeys->first, gameKeys->second)) / kCountedKeys;
    const double cat = static_cast<double>(callsBetween(catLog, catKeys->first, catKeys->second)) / kCountedKeys;
    FigureRow row = atMost(figure + ", game against cat", perKey, 4, "", "<= 4 (cat: " + fixed(cat, 2) + ")");
    row.measured = fixed(perKey, 2) + " / " + fixed(cat, 2);
    rows.push_back(row);
  } else {
    failed(figure, gameKeys ? "cat did not echo" : "the game's prompt or echo did not come");
  }
  std::remove(gameLog.c_str());
  std::remove(catLog.c_str());
  ::rmdir(folder);
}

// --- pause_probe ---------------------------------------------------------------

void measurePauses(const std::string& probe) {
  PtyChild child({probe, "1", "2", "3"});
  std::vector<std::int64_t> shown;
  for (const char* text : {"pausa de 1 s", "pausa de 2 s", "pausa de 3 s", "fim"}) {
    const std::string row = text;
    const auto at = child.readUntil([&] { return child.screen().rowText(1) == row; }, 5 * kSeconds);
    if (!at) return failed("pauses: pause_probe", "\"" + row + "\" did not appear");
    shown.push_back(*at);
  }
  const int expected[] = {18, 36, 55};
  for (int i = 0; i < 3; ++i) {
    rows.push_back(pauseRow("pause " + std::to_string(i + 1) + " s: pause_probe", shown[i + 1] - shown[i], expected[i]));
  }
  child.send("x");
  child.waitExit(2 * kSeconds);
}

}  // namespace
}  // namespace kart::bench

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: pty_figures GAME BASELINE PAUSE_PROBE\n";
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  try {
    const std::uint64_t baselinePeak = kart::bench::measureStart(argv[1], argv[2]);
    kart::bench::measureSession(argv[1], baselinePeak);
    kart::bench::measurePauses(argv[3]);
    kart::bench::measureWindows(argv[1]);
    kart::bench::measureSystemCalls(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "pty_figures: " << e.what() << "\n";
    return 2;
  }
  for (const auto& row : kart::bench::rows) kart::bench::printRow(std::cout, row);
  return 0;
}
