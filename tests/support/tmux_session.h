// Runs the real game binary inside a private tmux server, as a player would
// in a terminal: keys go in with send-keys, the screen comes back with
// capture-pane. Each session records the terminal's settings before and after
// the game and the game's exit status.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kart::testing {

class TmuxSession {
 public:
  // Starts the game in a window of the given size; extra environment
  // assignments ("COLORTERM=truecolor") go before the command.
  explicit TmuxSession(int columns = 80, int rows = 25, const std::string& environment = "");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool available();

  // send-keys with tmux key names or literal text (-l).
  void keys(const std::vector<std::string>& names);
  void literal(const std::string& text);
  void resize(int columns, int rows);
  // Sends a signal to the game process.
  void signal(int number);

  // The pane's text, rows joined with newlines (with -e: colour sequences too).
  std::string capture(bool withEscapes = false);
  // Waits until the pane shows the text; false after the timeout.
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the game to end; its exit status (128 + n when killed by signal n).
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Whether the terminal settings after the game equal those before it.
  bool terminalRestored();
  int gamePid();

 private:
  std::string run(const std::string& tmuxArguments);
  std::string readFile(const std::string& name);

  std::string socket_;
  std::string directory_;
};

}  // namespace kart::testing
