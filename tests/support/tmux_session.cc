#include "support/tmux_session.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace kart::testing {
namespace {

std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string command(const std::string& line) {
  std::string out;
  if (FILE* p = popen(line.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

}  // namespace

bool TmuxSession::available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(int columns, int rows, const std::string& environment) {
  static int counter = 0;
  socket_ = "kart-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  char pattern[] = "/tmp/kart-tmux-XXXXXX";
  directory_ = mkdtemp(pattern);
  const std::string d = directory_;
  // The pane stays open after the game ends, so its last screen can be read.
  const std::string wrapper = "stty -g >" + d + "/before; " + environment + " " + KART_BINARY +
                              "; echo $? >" + d + "/status; stty -g >" + d + "/after; exec sleep 600";
  run("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
      quote(wrapper));
  run("set-option -s escape-time 0");
}

TmuxSession::~TmuxSession() {
  run("kill-server");
  command("rm -rf " + quote(directory_));
}

std::string TmuxSession::run(const std::string& tmuxArguments) {
  return command("TERM=xterm-256color tmux -L " + socket_ + " " + tmuxArguments + " 2>/dev/null");
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::string line = "send-keys";
  for (const auto& n : names) line += " " + quote(n);
  run(line);
}

void TmuxSession::literal(const std::string& text) { run("send-keys -l " + quote(text)); }

void TmuxSession::resize(int columns, int rows) {
  run("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

int TmuxSession::gamePid() {
  // The game is the pane's shell's only child.
  const std::string pane = run("display-message -p '#{pane_pid}'");
  const std::string child = command("pgrep -P " + std::to_string(std::atoi(pane.c_str())) + " | head -n1");
  return std::atoi(child.c_str());
}

void TmuxSession::signal(int number) {
  if (int pid = gamePid(); pid > 0) kill(pid, number);
}

std::string TmuxSession::capture(bool withEscapes) {
  return run(std::string("capture-pane -p") + (withEscapes ? " -e" : ""));
}

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string TmuxSession::readFile(const std::string& name) {
  std::ifstream in(directory_ + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    const std::string status = readFile("status");
    if (!status.empty() && status.back() == '\n') return std::atoi(status.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

bool TmuxSession::terminalRestored() {
  const std::string before = readFile("before");
  return !before.empty() && before == readFile("after");
}

}  // namespace kart::testing
