// The tmux session of a test: its private server, the wrapper script that
// runs the game in the pane, and the files through which the wrapper reports.
#include "support/tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>  // mkdtemp
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace kart::testing {
namespace {

std::string quote(std::string_view s) {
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

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(" \n") + 1);
  return s;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The pane runs this, as an interactive shell would run the game: as a job
// of its own (set -m) in the foreground, so that a stop signal stops it, and
// with fg when told to continue it. The game is started by a shell of its own
// that writes its process id and then becomes the game (exec), so the id is
// the game's. A hang-up must not end the wrapper before it records the status:
// SIGHUP is caught (not ignored, which the game would inherit), and job
// control can be left off, since the shell gives up when it cannot take the
// terminal back. SIGINT is caught too: a shell whose foreground job died of
// it may raise it on itself. The status is written last, after the settings
// are taken.
std::string wrapperScript(const std::string& directory, const TmuxSession::Options& options) {
  std::string script = "d=" + quote(directory) + "\n";
  // Job control first: bash takes its terminal from standard error then.
  if (options.jobControl) script += "set -m\n";
  script +=
      "exec 2>>\"$d/errors\"\n"
      "stty -g >\"$d/before\"\n"
      "ulimit -c 0\n"
      "trap : HUP INT\n"
      // The sanitizers' own crash handlers would turn a crash into exit
      // status 1; the signal must reach the wait status as it does without them.
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:"
      "handle_sigfpe=0:handle_sigill=0:handle_abort=0\"\n"
      "export ASAN_OPTIONS\n";
  const std::string ignore = options.ignoredSignal.empty() ? "" : "trap \"\" " + options.ignoredSignal + "; ";
  const std::string program = options.program.empty() ? quote(KART_BINARY) : options.program;
  script += "/bin/sh -c '" + ignore + "echo $$ >\"$0/pid\"; exec \"$@\"' \"$d\" env " + options.environment + " " +
            program + " " + options.arguments + " " + options.input + "\n";
  // A stopped job's status is 128 + the stop signal; it goes on when told to,
  // in the foreground, or in the background: until it stops again (wait
  // returns then, under job control), or left running there.
  auto stoppedBy = [](int sig) { return "[ \"$status\" = " + std::to_string(128 + sig) + " ]"; };
  script += "status=$?\n"
            "while " + stoppedBy(SIGTSTP) + " || " + stoppedBy(SIGTTIN) + " || " + stoppedBy(SIGTTOU) + "; do\n"
            "  while [ ! -e \"$d/fg\" ] && [ ! -e \"$d/bg\" ]; do [ -d \"$d\" ] || exit; sleep 0.02; done\n"
            "  if [ -e \"$d/bg\" ]; then\n"
            "    how=$(cat \"$d/bg\")\n"
            "    rm -f \"$d/bg\"\n"
            "    bg >/dev/null\n"
            "    if [ \"$how\" = wait ]; then\n"
            "      wait \"$(cat \"$d/pid\")\"\n"
            "      status=$?\n"
            "      echo $status >\"$d/stopped.new\"\n"
            "      mv \"$d/stopped.new\" \"$d/stopped\"\n"
            "    fi\n"
            "  else\n"
            "    rm -f \"$d/fg\"\n"
            "    fg >/dev/null\n"
            "    status=$?\n"
            "  fi\n"
            "done\n";
  script +=
      "stty -g >\"$d/after\"\n"
      "echo $status >\"$d/status.new\"\n"
      "mv \"$d/status.new\" \"$d/status\"\n"
      "trap - HUP INT\n"
      "printf '%s' " + quote(TmuxSession::kExitMarker) + "\n";
  // The pane stays open after the game ends, so its last screen can be read,
  // until the hang-up of kill-server; not after an earlier hang-up, when
  // nobody would end the sleep.
  script += "[ -t 0 ] && exec sleep 600\n";
  return script;
}

}  // namespace

bool TmuxSession::available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(int columns, int rows, const std::string& environment)
    : TmuxSession(Options{columns, rows, environment, "", true, "/bin/sh", "", "", ""}) {}

TmuxSession::TmuxSession(const Options& options) {
  static int counter = 0;
  socket_ = "kart-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  std::string pattern = (std::filesystem::temp_directory_path() / "kart-tmux-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  directory_ = pattern;
  std::ofstream(directory_ + "/wrapper") << wrapperScript(directory_, options);
  run("-f /dev/null new-session -d -x " + std::to_string(options.columns) + " -y " +
      std::to_string(options.rows) + " -- " + options.shell + " " + quote(directory_ + "/wrapper"));
  run("set-option -s escape-time 0");
}

TmuxSession::~TmuxSession() {
  // A game still running (or stopped) when a test gives up goes too; the
  // wrapper then writes its last files, before the directory goes.
  const int pid = pid_ > 0 ? pid_ : std::atoi(readFile("pid").c_str());
  if (pid > 0 && readFile("status").empty()) {
    kill(pid, SIGKILL);
    waitUntil([&] { return !readFile("status").empty(); }, std::chrono::seconds(2));
  }
  run("kill-server");
  std::error_code ignored;
  if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
}

std::string TmuxSession::run(const std::string& tmuxArguments) {
  return command("env -u TMUX TERM=xterm-256color tmux -u -L " + socket_ + " " + tmuxArguments +
                 " </dev/null 2>/dev/null");
}

std::string TmuxSession::paneFormat(const std::string& format) {
  return trimmed(run("display-message -p " + quote(format)));
}

bool TmuxSession::keypadApplicationMode() { return paneFormat("#{keypad_flag}") == "1"; }

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::string line = "send-keys";
  for (const auto& n : names) line += " " + quote(n);
  run(line);
}

void TmuxSession::literal(const std::string& text) { run("send-keys -l -- " + quote(text)); }

void TmuxSession::bytes(std::string_view raw) {
  std::string line = "send-keys -H";
  char hex[4];
  for (unsigned char b : raw) {
    std::snprintf(hex, sizeof hex, " %02x", b);
    line += hex;
  }
  run(line);
}

void TmuxSession::paste(const std::string& text, bool bracketed) {
  run("set-buffer -b kart -- " + quote(text));
  run(std::string("paste-buffer -d -b kart") + (bracketed ? " -p" : ""));
}

void TmuxSession::resize(int columns, int rows) {
  run("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

int TmuxSession::gamePid() {
  if (pid_ == 0) {
    waitUntil([&] { return !readFile("pid").empty(); });
    pid_ = std::atoi(readFile("pid").c_str());
  }
  return pid_;
}

void TmuxSession::signal(int number) {
  if (int pid = gamePid(); pid > 0) kill(pid, number);
}

void TmuxSession::continueInForeground() {
  tell("fg", "");
}

void TmuxSession::tell(const std::string& name, const std::string& text) {
  // Written whole before the wrapper can see it.
  std::ofstream(directory_ + "/" + name + ".new") << text << "\n";
  std::filesystem::rename(directory_ + "/" + name + ".new", directory_ + "/" + name);
}

std::optional<int> TmuxSession::continueInBackgroundUntilStopped(std::chrono::milliseconds timeout) {
  std::filesystem::remove(directory_ + "/stopped");
  tell("bg", "wait");
  if (!waitUntil([&] { return !readFile("stopped").empty(); }, timeout)) return std::nullopt;
  return std::atoi(readFile("stopped").c_str());
}

void TmuxSession::continueInBackground() {
  tell("bg", "go");
  waitUntil([&] { return !std::filesystem::exists(directory_ + "/bg"); });
}

void TmuxSession::closePane() {
  gamePid();
  run("kill-pane");
}

void TmuxSession::writeToTerminal(std::string_view text) {
  const int fd = open(paneFormat("#{pane_tty}").c_str(), O_WRONLY | O_NOCTTY);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
  close(fd);
}

std::string TmuxSession::capture(bool withEscapes) {
  return run(std::string("capture-pane -p") + (withEscapes ? " -e" : ""));
}

VtInterpreter TmuxSession::screen(bool trailingBlanks) {
  const int columns = std::atoi(paneFormat("#{pane_width}").c_str());
  const int rows = std::atoi(paneFormat("#{pane_height}").c_str());
  VtInterpreter vt(rows, columns);
  // Row by row from column 1: the colour state carries over from the row
  // before, as capture-pane writes it.
  const std::vector<std::string> captured =
      lines(trailingBlanks ? run("capture-pane -p -e -N") : capture(true));
  for (std::size_t i = 0; i < captured.size() && i < static_cast<std::size_t>(rows); ++i) {
    vt.feed("\x1b[" + std::to_string(i + 1) + "H" + captured[i]);
  }
  return vt;
}

std::string TmuxSession::row(int number) {
  const std::vector<std::string> captured = lines(capture());
  if (number < 1 || static_cast<std::size_t>(number) > captured.size()) return {};
  std::string line = captured[static_cast<std::size_t>(number - 1)];
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

PaneCursor TmuxSession::cursor() {
  std::istringstream in(paneFormat("#{cursor_y} #{cursor_x} #{cursor_flag}"));
  PaneCursor c;
  in >> c.row >> c.column >> c.visible;
  ++c.row;
  ++c.column;
  return c;
}

bool TmuxSession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return capture().find(text) != std::string::npos; }, timeout);
}

bool TmuxSession::reachTitleMenu() {
  // Enter ends each pause of the opening; the two Enters stay queued and the
  // title menu reads them as empty answers (drawn again) before it waits.
  if (!waitFor("@@")) return false;
  keys({"Enter"});
  if (!waitFor("Apresenta")) return false;
  keys({"Enter"});
  return waitFor("Pressione o nº e ENTER :");
}

bool TmuxSession::reachNameEntry() {
  if (!reachTitleMenu()) return false;
  keys({"1", "Enter"});
  return waitFor("Digite seu nome:");
}

bool TmuxSession::reachMainMenu(const std::string& manager, const std::string& team) {
  if (!reachNameEntry()) return false;
  if (!manager.empty()) literal(manager);
  keys({"Enter"});
  if (!waitFor("Nome da sua equipe:")) return false;
  if (!team.empty()) literal(team);
  keys({"Enter"});
  return waitFor("Sua Escolha :");
}

std::string TmuxSession::gameState() {
  const std::string pid = std::to_string(gamePid());
  // Linux: the letter after the command name in /proc; elsewhere ps.
  std::ifstream stat("/proc/" + pid + "/stat");
  if (std::string line; stat && std::getline(stat, line)) {
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() ? line.substr(name + 2, 1) : "";
  }
  if (std::filesystem::exists("/proc/self/stat")) return "";
  return trimmed(command("ps -o stat= -p " + pid + " 2>/dev/null"));
}

std::string TmuxSession::readFile(const std::string& name) {
  std::ifstream in(directory_ + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  if (!waitUntil([&] { return !readFile("status").empty(); }, timeout)) return std::nullopt;
  return std::atoi(readFile("status").c_str());
}

bool TmuxSession::terminalRestored() {
  const std::string before = readFile("before");
  return !before.empty() && before == readFile("after");
}

std::string TmuxSession::terminalSettings() {
  return command("stty -g <" + quote(paneFormat("#{pane_tty}")) + " 2>/dev/null");
}

std::string TmuxSession::settingsBefore() { return readFile("before"); }

std::string TmuxSession::settingsAfter() { return readFile("after"); }

bool TmuxSession::exitMarkerInDefaultColors() {
  const VtInterpreter vt = screen();
  const std::string_view marker = kExitMarker;
  const int length = static_cast<int>(marker.size());
  auto markerAt = [&](int r, int c) {
    for (int i = 0; i < length; ++i) {
      const auto expected = static_cast<char32_t>(marker[static_cast<std::size_t>(i)]);
      if (vt.cell(r, c + i).character != expected) return false;
    }
    return true;
  };
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c + length - 1 <= 80; ++c) {
      if (!markerAt(r, c)) continue;
      for (int i = 0; i < length; ++i) {
        const VtCell& cell = vt.cell(r, c + i);
        if (cell.foreground != VtColor{} || cell.background != VtColor{} || cell.blink) return false;
      }
      return true;
    }
  }
  return false;
}

std::string TmuxSession::errors() { return readFile("errors"); }

}  // namespace kart::testing
