// Program entry: reads the command line and any career file, sets up the
// terminal, and runs the game.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/career_saved_in_file.h"
#include "app/command_line.h"
#include "app/game_loop.h"
#include "app/posix/locked_career_file.h"
#include "career/career_state.h"
#include "console/console.h"
#include "console/posix/posix_signals.h"
#include "console/posix/posix_terminal.h"

namespace {

// TERM=dumb names a terminal that cannot place the cursor, on which no screen
// of the game can be drawn: one line says so, and the terminal is left alone.
bool refusedDumbTerminal() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::string_view(term) != "dumb" || ::isatty(STDOUT_FILENO) != 1) return false;
  std::fputs(
      "kartovenza: this terminal (TERM=dumb) cannot place the cursor; "
      "run the game in one that can, such as xterm\n",
      stderr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kart::openStandardDescriptors();
  // Everything that can refuse to start does so before the terminal is touched.
  const kart::CommandLine line = kart::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case kart::CommandLine::Action::Help:
    case kart::CommandLine::Action::Version: {
      const std::string text =
          line.action == kart::CommandLine::Action::Help ? kart::usageText() : kart::versionText();
      return kart::printOnStandardOutput(text);
    }
    case kart::CommandLine::Action::Wrong:
      std::fputs(kart::wrongLineText(line).c_str(), stderr);
      return kart::kExitUsage;
    case kart::CommandLine::Action::Play: break;
  }
  if (refusedDumbTerminal()) return kart::kExitUsage;
  std::optional<kart::CareerSavedInFile> saved;
  if (line.careerPath) {
    kart::CareerSavedInFile::Opened opened = kart::CareerSavedInFile::open(kart::openCareerFile(*line.careerPath));
    if (!opened.saved) {
      std::fprintf(stderr, "kartovenza: %s\n", opened.error.c_str());
      return kart::kExitUsage;
    }
    saved.emplace(std::move(*opened.saved));
    // A signal that ends the game after a failed save still tells it.
    saved->onFailedSave(
        [](const std::string& note) { kart::posix::publishEndingNote(note + "\n", kart::kExitSaveFailed); });
  }

  kart::PosixMonotonicClock clock;
  kart::PosixTimeOfDayClock timeOfDay;
  kart::PosixTerminal terminal;
  kart::Console console(terminal, clock, timeOfDay);
  kart::CareerState career;
  const int status = saved ? saved->play(console) : kart::runGame(console, career);
  return kart::finishRun(terminal, console.screen(), saved ? &*saved : nullptr, status);
}
