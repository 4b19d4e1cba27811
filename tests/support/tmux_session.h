// Runs the real game binary inside a private tmux server, as a player would
// in a terminal: keys go in with send-keys (or paste-buffer), the screen comes
// back with capture-pane. A small shell wrapper in the pane runs the game as
// an interactive shell would (a foreground job), records the terminal's
// settings before and after the game, the game's process id and its exit
// status, and after the game prints a marker at the cursor, in whatever
// colours the game left in force.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/vt_interpreter.h"

namespace kart::testing {

// Where tmux shows the cursor (1-based) and whether it is visible. Two hidden
// cursors compare equal wherever they are: where the terminal's cursor was
// left after drawing is nothing the player sees.
struct PaneCursor {
  int row = 0;
  int column = 0;
  bool visible = false;
  bool operator==(const PaneCursor& other) const {
    return visible == other.visible && (!visible || (row == other.row && column == other.column));
  }
};

class TmuxSession {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    // Extra environment assignments ("COLORTERM=truecolor") for the game.
    std::string environment;
    // Redirections for the game ("</dev/null", ">/dev/full"); empty: the pane.
    std::string input;
    // Whether the game runs as a job of its own, as under an interactive shell.
    bool jobControl = true;
    // The command that runs the wrapper ("bash -i": bash's fg, unlike dash's,
    // sends no SIGCONT to a job that is running; only an interactive bash
    // hands its terminal to its jobs).
    std::string shell = "/bin/sh";
    // A signal the game starts with ignored ("TTIN"), as its parent may leave it.
    std::string ignoredSignal;
    // The game's arguments, as shell words ("--career 'k.txt'").
    std::string arguments;
    // The program, as shell words ("wine 'kartovenza.exe'"); empty: the game built here.
    std::string program;
  };

  // Printed by the wrapper right after the game ends.
  static constexpr std::string_view kExitMarker = "[fim]";
  static constexpr std::chrono::milliseconds kTimeout{10000};

  explicit TmuxSession(int columns = 80, int rows = 25, const std::string& environment = "");
  explicit TmuxSession(const Options& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool available();

  // send-keys with tmux key names, literal text (-l), or raw bytes (-H).
  void keys(const std::vector<std::string>& names);
  void literal(const std::string& text);
  void bytes(std::string_view raw);
  // Pastes the text through a tmux buffer; bracketed adds paste-buffer -p.
  void paste(const std::string& text, bool bracketed);
  void resize(int columns, int rows);
  // Sends a signal to the game process.
  void signal(int number);
  // Continues a stopped game as the shell's fg does: the terminal given back
  // to it, then SIGCONT.
  void continueInForeground();
  // Continues a stopped game as the shell's bg does (SIGCONT, the terminal
  // kept by the shell), and waits until it stops again; its wait status then
  // (128 + the stop signal), or nullopt if it did not stop.
  std::optional<int> continueInBackgroundUntilStopped(std::chrono::milliseconds timeout = kTimeout);
  // The same, leaving it running there (the shell waits for fg or bg again).
  void continueInBackground();
  // Closes the pane, as closing a terminal window would: a hang-up.
  void closePane();
  // Writes to the pane's terminal from outside, as another program would.
  void writeToTerminal(std::string_view text);

  // The pane's text, rows joined with newlines (with -e: colour sequences too).
  std::string capture(bool withEscapes = false);
  // The pane as cells with their colours. With trailingBlanks, each row's
  // written blanks too, which capture-pane otherwise leaves out; cells tmux
  // holds as erased it never reports.
  VtInterpreter screen(bool trailingBlanks = false);
  // One row of the pane (1-based), trailing blanks removed.
  std::string row(int number);
  PaneCursor cursor();
  // Whether the pane's keypad is in application mode (ESC =).
  bool keypadApplicationMode();

  // Polls until the condition holds; false after the timeout.
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kTimeout);
  // Waits until the pane shows the text.
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = kTimeout);

  // The ways in: past the opening (a key ends each of its pauses), to name
  // entry, and to the main menu with the given names.
  bool reachTitleMenu();
  bool reachNameEntry();
  bool reachMainMenu(const std::string& manager, const std::string& team);

  int gamePid();
  // The game's process state ("S" sleeping, "T" stopped, ...); empty once gone.
  std::string gameState();
  // Waits for the game to end; its exit status (128 + n when killed by signal n).
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = kTimeout);
  // Whether the terminal settings after the game equal those before it.
  bool terminalRestored();
  // The pane terminal's settings now (stty -g), and as they were before the game.
  std::string terminalSettings();
  std::string settingsBefore();
  std::string settingsAfter();
  // Whether the exit marker stands on the screen (80x25) in the terminal's
  // default colours.
  bool exitMarkerInDefaultColors();
  // What the game and the wrapper wrote to standard error.
  std::string errors();

 private:
  std::string run(const std::string& tmuxArguments);
  // Leaves a request for the wrapper in its directory.
  void tell(const std::string& name, const std::string& text);
  std::string readFile(const std::string& name);
  std::string paneFormat(const std::string& format);

  std::string socket_;
  std::string directory_;
  int pid_ = 0;
};

// Names the cases of a parameterized test by their name field.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return info.param.name;
  }
};

// A fixture that skips its tests where tmux is not installed.
template <class Base = ::testing::Test>
class NeedsTmux : public Base {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

}  // namespace kart::testing
