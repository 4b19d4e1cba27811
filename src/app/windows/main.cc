// Program entry on Windows: reads the command line as UTF-16 (a career's
// path may be in any language), opens any career file, sets up the console,
// and runs the game, as the POSIX entry does.
#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "app/career_saved_in_file.h"
#include "app/command_line.h"
#include "app/game_loop.h"
#include "app/windows/save_guard.h"
#include "app/windows/windows_career_file.h"
#include "app/windows/windows_text.h"
#include "career/career_state.h"
#include "console/console.h"
#include "console/windows/windows_terminal.h"

namespace {

std::vector<std::string> argumentsAfterTheProgram() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; words != nullptr && i < count; ++i) arguments.push_back(kart::utf8(words[i]));
  if (words != nullptr) LocalFree(words);
  return arguments;
}

// A message on standard error: UTF-16 to a console, UTF-8 to a file or pipe.
void printError(const std::string& text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(error, &mode) != 0) {
    const std::wstring wide = kart::utf16(text);
    WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

// Whether the console is this program's alone (opened for it by a
// double-click): its window closes with the program.
bool consoleIsOwnWindow() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

// Lets the player read the last lines before the window closes.
void waitForAKey() {
  printError("Pressione uma tecla para fechar a janela.\n");
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (ReadConsoleInputW(input, &record, 1, &count) == 0 || count == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace

int main() {
  // The console shows UTF-8 (--help, messages) while the game runs.
  const UINT outputCodePage = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  struct CodePageBack {
    UINT page;
    ~CodePageBack() {
      if (page != 0) SetConsoleOutputCP(page);
    }
  } codePageBack{outputCodePage};

  const kart::CommandLine line = kart::parseCommandLine(argumentsAfterTheProgram());
  switch (line.action) {
    case kart::CommandLine::Action::Help:
    case kart::CommandLine::Action::Version:
      return kart::printOnStandardOutput(line.action == kart::CommandLine::Action::Help ? kart::usageText()
                                                                                        : kart::versionText());
    case kart::CommandLine::Action::Wrong: printError(kart::wrongLineText(line)); return kart::kExitUsage;
    case kart::CommandLine::Action::Play: break;
  }
  const bool ownWindow = consoleIsOwnWindow();
  std::optional<kart::CareerSavedInFile> saved;
  if (line.careerPath) {
    kart::CareerSavedInFile::Opened opened = kart::CareerSavedInFile::open(kart::openCareerFile(*line.careerPath));
    if (!opened.saved) {
      printError("kartovenza: " + opened.error + "\n");
      if (ownWindow) waitForAKey();
      return kart::kExitUsage;
    }
    saved.emplace(std::move(*opened.saved));
  }

  kart::WindowsMonotonicClock clock;
  kart::WindowsTimeOfDayClock timeOfDay;
  kart::WindowsTerminal terminal;
  // Closing the window or logging off: a save under way finishes, and a
  // failed one is still told by the exit status.
  terminal.onClosing([&saved] {
    kart::stopSaves();
    return saved ? saved->exitStatus(0) : 0;
  });
  kart::Console console(terminal, clock, timeOfDay);
  kart::CareerState career;
  const int status = saved ? saved->play(console) : kart::runGame(console, career);
  const int exitStatus = kart::finishRun(terminal, console.screen(), saved ? &*saved : nullptr, status);
  if (saved && !saved->endNote().empty() && ownWindow) waitForAKey();
  return exitStatus;
}
