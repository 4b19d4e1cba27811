// The command line: what the program is asked to do, and the texts it
// answers with before the terminal is touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kart {

inline constexpr int kExitUsage = 2;  // a wrong command line or career file

struct CommandLine {
  enum class Action { Play, Help, Version, Wrong };
  Action action = Action::Play;
  std::optional<std::string> careerPath;
  std::string problem;  // for Wrong: what is wrong, in one line
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();    // for --help, on standard output
std::string versionText();  // for --version, on standard output
// Writes the text of --help or --version to standard output: status 0, or 1
// with "write error" and the reason on standard error when it cannot be written.
int printOnStandardOutput(const std::string& text);
// For a wrong command line, on standard error: one line with the usage hint.
std::string wrongLineText(const CommandLine& line);

}  // namespace kart
