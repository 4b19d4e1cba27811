// Options in the usual forms: --career FILE, --career=FILE, -c FILE, -cFILE,
// short ones grouped (-hV), and -- to end the options. The program takes no
// other arguments.
#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/build_version.h"

namespace kart {
namespace {

// Turns the program's arguments into one action and an optional career path, and makes the texts
// that answer them. Parsing goes from left to right and stops at the first mistake, which comes
// back as a Wrong command line carrying its problem; wrongLineText() makes the line to show from
// that. Help and version are only noted on the way and settled at the end, so a later mistake wins
// over both.
constexpr std::string_view kGameVersion = "1.5";  // as the title screen shows it
constexpr std::string_view kUsageLine = "usage: kartovenza [--career FILE] [--help] [--version]";

CommandLine wrong(std::string problem) { return {CommandLine::Action::Wrong, std::nullopt, std::move(problem)}; }

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool optionsEnd = false;
  // Shared by the long and the short form, so --career a -c b counts as given twice. An empty
  // result means the path was taken; otherwise it holds the failure to return.
  auto setCareer = [&](const std::string& path) -> std::optional<CommandLine> {
    if (line.careerPath) return wrong("--career given twice");
    if (path.empty()) return wrong("--career needs a file name, not an empty one");
    line.careerPath = path;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // After -- even a word starting with a dash is refused, since the program takes no plain
    // arguments. A lone dash is too short to be an option and ends here too.
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') return wrong("unexpected argument '" + arg + "'");
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      // Without an equals sign the position is npos, and substr then gives the whole argument.
      const std::string name = arg.substr(0, equals);
      if (name == "--career") {
        if (equals == std::string::npos && i + 1 >= arguments.size()) return wrong("--career needs a file name");
        // Taking the next argument also moves i past it, so it is not parsed as an option:
        // --career --help names a file called --help. The bounds test above must come first.
        const std::string path = equals != std::string::npos ? arg.substr(equals + 1) : arguments[++i];
        if (auto failure = setCareer(path)) return *failure;
      } else if ((name == "--help" || name == "--version") && equals != std::string::npos) {
        return wrong(name + " takes no value");
      } else if (name == "--help") {
        help = true;
      } else if (name == "--version") {
        version = true;
      } else {
        return wrong("unknown option '" + name + "'");
      }
      continue;
    }
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const char option = arg[k];
      if (option == 'h') {
        help = true;
      } else if (option == 'V') {
        version = true;
      } else if (option == 'c') {
        if (k + 1 == arg.size() && i + 1 >= arguments.size()) return wrong("-c needs a file name");
        // The rest of the group is the file name, so -hcFILE asks for help and names FILE. With
        // nothing left, the next argument is taken.
        const std::string path = k + 1 < arg.size() ? arg.substr(k + 1) : arguments[++i];
        if (auto failure = setCareer(path)) return *failure;
        // The letters after c belong to the path and must not be read as options.
        break;
      } else {
        return wrong("unknown option '-" + std::string(1, option) + "'");
      }
    }
  }
  // Help wins over version in whatever order they came.
  if (help) line.action = CommandLine::Action::Help;
  else if (version) line.action = CommandLine::Action::Version;
  return line;
}

std::string usageText() {
  return std::string(kUsageLine) +
         "\n"
         "A Formula-1 team-manager game for the terminal, in Portuguese.\n"
         "\n"
         "  -c, --career FILE  save the career in FILE: continue it at the main menu\n"
         "                     if FILE holds one, or start a new career and create\n"
         "                     FILE; it is saved every time the main menu is shown\n"
         "  -h, --help         show this help and exit\n"
         "  -V, --version      show the version and exit\n"
         "\n"
         "Without --career nothing is read or written. The window must be at least\n"
         "80 columns by 25 rows.\n"
         "\n"
         "Exit status: 0 when you leave the game, 1 when its input ends, 2 for a\n"
         "wrong command line or a career file that cannot be used, 3 when a save\n"
         "of the career failed.\n";
}

std::string versionText() {
  std::string text = "kartovenza " + std::string(kGameVersion);
  const std::string_view build = kBuildVersion;
  if (!build.empty()) text += " (build " + std::string(build) + ")";
  return text +
         "\n"
         "Copyright 2026 The Kartovenza developers.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

int printOnStandardOutput(const std::string& text) {
  // Cleared first, so that an error left by an earlier call is not reported as this one's.
  errno = 0;
  // The flush is part of the test because buffered output may fail only when it is really written.
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  // As coreutils do: a full disk or a closed pipe must not pass in silence.
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "kartovenza: write error: %s\n", std::strerror(error));
  return 1;
}

std::string wrongLineText(const CommandLine& line) {
  return "kartovenza: " + line.problem + "; " + std::string(kUsageLine) + "\n";
}

}  // namespace kart
