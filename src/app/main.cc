// Program entry: reads the command line and any career file, sets up the
// terminal, and runs the game.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game.h"
#include "app/saved_career.h"
#include "career/career_state.h"
#include "console/console.h"
#include "console/posix/posix_terminal.h"

// Settles the command line and career file while errors can still go to plain streams, then runs
// the game. Help, version and a wrong line return from the switch, and a career file that does not
// open returns kExitUsage. Otherwise one console serves either the saved career or a fresh one,
// and terminal.finish gives the exit status.
int main(int argc, char** argv) {
  kart::openStandardDescriptors();
  // Everything that can refuse to start does so before the terminal is touched.
  const kart::CommandLine line = kart::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case kart::CommandLine::Action::Help:
    case kart::CommandLine::Action::Version: {
      const std::string text =
          line.action == kart::CommandLine::Action::Help ? kart::usageText() : kart::versionText();
      std::fputs(text.c_str(), stdout);
      // fputs may only fill the buffer, so a failed write can first show at the flush.
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    case kart::CommandLine::Action::Wrong:
      std::fputs(kart::wrongLineText(line).c_str(), stderr);
      return kart::kExitUsage;
    case kart::CommandLine::Action::Play: break;
  }
  std::optional<kart::SavedCareer> saved;
  if (line.careerPath) {
    kart::SavedCareer::Opened opened = kart::SavedCareer::open(*line.careerPath);
    if (!opened.saved) {
      std::fprintf(stderr, "kartovenza: %s\n", opened.error.c_str());
      return kart::kExitUsage;
    }
    // Moved out because opened ends with this block, while saved is needed until the end note.
    saved.emplace(std::move(*opened.saved));
  }

  kart::PosixMonotonicClock clock;
  kart::PosixTimeOfDayClock timeOfDay;
  kart::PosixTerminal terminal;
  kart::Console console(terminal, clock, timeOfDay);
  kart::CareerState career;
  const int status = saved ? saved->play(console) : kart::runGame(console, career);
  // Drawn before finish is handed the screen.
  if (saved && !saved->endNote().empty()) kart::showEndNote(console.screen(), saved->endNote());
  return terminal.finish(console.screen(), status);
}
