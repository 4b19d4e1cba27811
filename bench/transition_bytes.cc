// Bytes per screen transition: plays a scripted game headless (title menu,
// name entry, an answer that matches nothing in the title, main and team
// menus, then a whole season of races and the start of the next) and costs
// every frame four ways: what the game's renderer writes, the minimal
// writer's reference, and what two small curses programs write to show the
// same screens one after the other, one writing every cell with its colour
// pair, one erasing and then drawing what is not a blank on black, as most
// curses programs do. The curses sides are the yardsticks: any program built
// on curses gets that much.
//
// Usage: transition_bytes [--listing FILE] [--curses-log FILE]
// Prints rows of the budget table: each menu redraw after the unmatched
// answer against the minimum and against curses, the first frame against
// curses (and, reported, as a full paint), the transitions that write more
// than curses on a terminal known to erase in black (none allowed; each one
// listed) and, reported, on one that is not, the worst transition against
// curses, and the totals of one race, the season and the whole run. The
// listing has one line per transition; the curses log is what curses wrote.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "career/career_state.h"
#include "app/game_loop.h"
#include "career/menus.h"
#include "console/console.h"
#include "console/cp850.h"
#include "console/renderer.h"
#include "support/answering_terminal.h"
#include "support/curses_yardstick.h"
#include "support/figure_table.h"
#include "support/harness.h"
#include "support/minimum_output.h"

namespace kart::bench {
namespace {

struct Transition {
  std::size_t index = 0;
  int season = 0;
  int race = 0;
  std::string cause;
  std::string title;
  std::size_t rendered = 0;
  std::size_t unknown = 0;  // on a terminal not known to erase in black: blanks written
  std::size_t curses = 0;   // curses drawing every cell
  std::size_t erasing = 0;  // curses erasing, then drawing what is not blank
  TransitionCost minimum;
  bool cleared = false;  // the renderer cleared the window
};

// The menus the script answers "9" in, in order: "9" matches nothing there,
// so each draws itself again with the same figures.
constexpr std::array<const char*, 3> kRedrawnMenus = {"title menu", "main menu", "team menu"};

struct Totals {
  std::size_t count = 0;
  std::size_t rendered = 0;
  std::size_t minimum = 0;
  std::size_t curses = 0;
  void add(const Transition& t) {
    ++count;
    rendered += t.rendered;
    minimum += t.minimum.total();
    curses += t.curses;
  }
};

FigureRow totalsRow(const std::string& figure, const Totals& totals) {
  const std::string count = totals.count == 1 ? "" : ", " + std::to_string(totals.count) + " transitions";
  return {figure + count, std::to_string(totals.rendered) + " B",
          "(reported) minimum " + std::to_string(totals.minimum) + " B, curses " + std::to_string(totals.curses) + " B",
          fixed(static_cast<double>(totals.rendered) / static_cast<double>(totals.minimum), 2), Verdict::Reported};
}

void writeListing(const std::string& path, const std::vector<Transition>& transitions) {
  std::ofstream out(path);
  out << "index\tseason\trace\tafter\tscreen\tgame\tminimum\tcurses\tcells\truns\tgame, terminal not known\t"
         "curses, erase then draw\n";
  for (const Transition& t : transitions) {
    out << t.index << '\t' << t.season << '\t' << t.race << '\t' << t.cause << '\t' << t.title << '\t'
        << t.rendered << '\t' << t.minimum.total() << '\t' << t.curses << '\t' << t.minimum.changedCells << '\t'
        << t.minimum.runs << '\t' << t.unknown << '\t' << t.erasing << '\n';
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

int run(const char* cursesLog, const char* listing) {
  HeadlessGame game;
  AnsweringTerminal& terminal = game.terminal;
  CareerState& career = game.career;
  Renderer& renderer = game.renderer;
  MinimalWriter minimal;
  CursesYardstick curses(Drawing::EveryCell, cursesLog);
  CursesYardstick erasing(Drawing::EraseThenDraw, nullptr);

  const float firstSeason = career.season;
  // "9" in the title menu, the main menu and the team menu; "2" opens the
  // team menu and "4" leaves it. Then races ("1" to every question) to the
  // end of the season, which goes on into the next, where "3" quits.
  terminal.typeLines({"9", "1", "Ana", "Azul", "9", "2", "9", "4"});
  terminal.defaultLine = [&] { return career.season > firstSeason ? std::string("3") : std::string("1"); };

  std::vector<Transition> transitions;
  // Every frame as a terminal not known to erase in black gets it.
  Renderer fullPaint(renderer.colorMode(), renderer.cursorStyle(), EraseFill::DefaultBackground);
  terminal.onPresent = [&](const TextScreen& screen) {
    Transition t;
    t.index = transitions.size();
    t.season = static_cast<int>(career.season - firstSeason) + 1;
    t.race = static_cast<int>(career.raceNumber);
    t.cause = terminal.lastEvent();
    t.title = screenTitle(screen);
    const std::string bytes = renderer.render(screen);
    t.rendered = bytes.size();
    t.unknown = fullPaint.render(screen).size();
    t.cleared = bytes.find("\x1b[2J") != std::string::npos;
    t.curses = curses.show(screen);
    t.erasing = erasing.show(screen);
    t.minimum = minimal.transition(screen);
    transitions.push_back(std::move(t));
  };
  const int status = runGame(game.console, career);
  if (status != 0 || transitions.empty()) {
    std::cerr << "transition_bytes: the scripted game ended with status " << status << "\n";
    return 1;
  }
  if (listing != nullptr) writeListing(listing, transitions);

  std::vector<FigureRow> rows;
  std::size_t menu = 0;
  for (const Transition& t : transitions) {
    if (t.cause != "Enter after \"9\"" || menu >= kRedrawnMenus.size()) continue;
    const std::string name = std::string("redraw of the ") + kRedrawnMenus[menu++] + ", unmatched answer";
    const auto minimum = static_cast<double>(t.minimum.total());
    FigureRow againstMinimum;
    againstMinimum.figure = name;
    againstMinimum.measured = std::to_string(t.rendered) + " B";
    againstMinimum.budget = "<= 1.5 x minimum (" + std::to_string(t.minimum.total()) + " B), no full repaint";
    againstMinimum.ratio = fixed(static_cast<double>(t.rendered) / minimum, 2);
    againstMinimum.verdict =
        static_cast<double>(t.rendered) <= 1.5 * minimum && !t.cleared ? Verdict::Met : Verdict::Missed;
    rows.push_back(againstMinimum);
    FigureRow againstCurses = atMost(name + ", against curses", static_cast<double>(t.rendered),
                                     static_cast<double>(t.curses), "B",
                                     "<= curses (" + std::to_string(t.curses) + " B)");
    rows.push_back(againstCurses);
  }
  if (menu != kRedrawnMenus.size()) {
    rows.push_back({"redraw of a menu, unmatched answer", "failed: only " + std::to_string(menu) + " redraws seen",
                    "-", "-", Verdict::Missed});
  }

  Totals race;
  Totals season;
  Totals all;
  const Transition* worst = nullptr;
  for (const Transition& t : transitions) {
    all.add(t);
    if (t.season == 1 && t.race >= 1) season.add(t);
    if (t.season == 1 && t.race == 1) race.add(t);
    if (t.index > 0 && (worst == nullptr || t.rendered * worst->minimum.total() > worst->rendered * t.minimum.total())) {
      worst = &t;
    }
  }
  const Transition& opening = transitions.front();
  const double cursesFirst = static_cast<double>(opening.curses);
  FigureRow firstFrame = atMost("first frame, terminal known to erase in black (xterm's answer)",
                                static_cast<double>(opening.rendered), 1.5 * cursesFirst, "B",
                                "<= 1.5 x curses (" + std::to_string(opening.curses) + " B); minimum " +
                                    std::to_string(opening.minimum.total()) + " B");
  firstFrame.ratio = fixed(static_cast<double>(opening.rendered) / cursesFirst, 2);  // against curses itself
  rows.push_back(firstFrame);
  rows.push_back({"first frame, terminal not known (TERM alone; tmux; GNU screen without bce): every cell",
                  std::to_string(opening.unknown) + " B",
                  "(reported) curses " + std::to_string(opening.curses) + " B",
                  fixed(static_cast<double>(opening.unknown) / cursesFirst, 2), Verdict::Reported});

  // The later transitions that write more than curses: none where the
  // terminal is known, each one listed; where it is not, counted.
  std::vector<const Transition*> above;
  std::size_t aboveUnknown = 0;
  std::size_t excessUnknown = 0;
  const Transition* worstAgainstCurses = nullptr;
  for (const Transition& t : transitions) {
    if (t.index == 0) continue;
    if (t.rendered > t.curses) above.push_back(&t);
    if (t.unknown > t.curses) {
      ++aboveUnknown;
      excessUnknown += t.unknown - t.curses;
    }
    if (t.curses > 0 && (worstAgainstCurses == nullptr ||
                         t.rendered * worstAgainstCurses->curses > worstAgainstCurses->rendered * t.curses)) {
      worstAgainstCurses = &t;
    }
  }
  const std::string later = " of " + std::to_string(transitions.size() - 1) + " later transitions";
  FigureRow aboveRow = atMost("transitions above curses, terminal known to erase in black",
                              static_cast<double>(above.size()), 0, "", "0");
  aboveRow.measured = std::to_string(above.size()) + later;
  rows.push_back(aboveRow);
  for (const Transition* t : above) {
    rows.push_back(atMost("  above curses: #" + std::to_string(t->index) + " " + t->title + " after " + t->cause,
                          static_cast<double>(t->rendered), static_cast<double>(t->curses), "B",
                          "<= curses (" + std::to_string(t->curses) + " B)"));
  }
  // Against the curses program that erases, then draws: reported, with the
  // worst by bytes more.
  std::size_t aboveErasing = 0;
  std::size_t excessErasing = 0;
  const Transition* worstErasing = nullptr;
  std::size_t erasingTotal = 0;
  for (const Transition& t : transitions) {
    if (t.index == 0) continue;
    erasingTotal += t.erasing;
    if (t.rendered <= t.erasing) continue;
    ++aboveErasing;
    excessErasing += t.rendered - t.erasing;
    if (worstErasing == nullptr || t.rendered - t.erasing > worstErasing->rendered - worstErasing->erasing) {
      worstErasing = &t;
    }
  }
  rows.push_back({"transitions above curses erasing then drawing, terminal known to erase in black",
                  std::to_string(aboveErasing) + later + ", " + std::to_string(excessErasing) + " B more",
                  "(reported)", "-", Verdict::Reported});
  if (worstErasing != nullptr) {
    const Transition& t = *worstErasing;
    rows.push_back({"  most above it: #" + std::to_string(t.index) + " " + t.title + " after " + t.cause,
                    std::to_string(t.rendered) + " B", "(reported) curses erasing " + std::to_string(t.erasing) + " B",
                    fixed(static_cast<double>(t.rendered) / static_cast<double>(t.erasing), 2), Verdict::Reported});
  }
  {
    std::size_t renderedLater = 0;
    for (const Transition& t : transitions) renderedLater += t.index == 0 ? 0 : t.rendered;
    rows.push_back({"later transitions, all " + std::to_string(transitions.size() - 1) + ", against curses erasing then drawing",
                    std::to_string(renderedLater) + " B", "(reported) curses erasing " + std::to_string(erasingTotal) + " B",
                    fixed(static_cast<double>(renderedLater) / static_cast<double>(erasingTotal), 2), Verdict::Reported});
  }
  rows.push_back({"transitions above curses, terminal not known (blanks written)",
                  std::to_string(aboveUnknown) + later + ", " + std::to_string(excessUnknown) + " B more",
                  "(reported)", "-", Verdict::Reported});
  if (worstAgainstCurses != nullptr) {
    const Transition& t = *worstAgainstCurses;
    rows.push_back(
        {"worst transition against curses: #" + std::to_string(t.index) + " " + t.title + " after " + t.cause,
         std::to_string(t.rendered) + " B", "(reported) curses " + std::to_string(t.curses) + " B",
         fixed(static_cast<double>(t.rendered) / static_cast<double>(t.curses), 2), Verdict::Reported});
  }
  rows.push_back(totalsRow("race 1, Grand Prix to the next race question", race));
  rows.push_back(totalsRow("season 1, races 1-11 and season end", season));
  rows.push_back(totalsRow("whole scripted run", all));
  if (worst != nullptr) {
    rows.push_back(
        {"worst later transition against the minimum: #" + std::to_string(worst->index) + " after " + worst->cause,
         std::to_string(worst->rendered) + " B",
         "(reported) minimum " + std::to_string(worst->minimum.total()) + " B, curses " +
             std::to_string(worst->curses) + " B",
         fixed(static_cast<double>(worst->rendered) / static_cast<double>(worst->minimum.total()), 2),
         Verdict::Reported});
  }
  for (const FigureRow& row : rows) printRow(std::cout, row);
  return 0;
}

}  // namespace
}  // namespace kart::bench

int main(int argc, char** argv) {
  const char* cursesLog = nullptr;
  const char* listing = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--curses-log" && i + 1 < argc) {
      cursesLog = argv[++i];
    } else if (option == "--listing" && i + 1 < argc) {
      listing = argv[++i];
    } else {
      std::cerr << "usage: transition_bytes [--listing FILE] [--curses-log FILE]\n";
      return 2;
    }
  }
  try {
    return kart::bench::run(cursesLog, listing);
  } catch (const std::exception& e) {
    std::cerr << "transition_bytes: " << e.what() << "\n";
    return 2;
  }
}
