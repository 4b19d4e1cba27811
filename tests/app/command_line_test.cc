// The real binary's command line: what each command line prints where, and
// its exit status; career files it refuses, with one line naming the file,
// the line and what is wrong, the terminal untouched and the file unchanged.
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/career_text.h"
#include "app/career_saved_in_file.h"
#include "app/posix/locked_career_file.h"
#include "support/scratch_folder.h"

namespace kart {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs the game in a folder with its input at end of file; its standard
// output goes to a file read back, or to outputPath when given.
Outcome run(const std::vector<std::string>& arguments, const std::string& folder, const char* outputPath = nullptr) {
  const std::string out = outputPath != nullptr ? outputPath : folder + "/.out";
  const std::string err = folder + "/.err";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> argv = {const_cast<char*>(KART_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KART_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Outcome result{outputPath != nullptr ? "" : testing::fileText(out), testing::fileText(err),
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
  if (outputPath == nullptr) fs::remove(out);
  fs::remove(err);
  return result;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
  std::vector<std::string> names() { return scratch.names(); }
  testing::ScratchFolder scratch;
  std::string folder = scratch.path();
};

const std::string kUsage = "usage: kartovenza [--career FILE] [--help] [--version]";

TEST_F(ProgramTest, CommandLines) {
  struct Case {
    std::vector<std::string> arguments;
    std::string outStart;  // the start of standard output
    std::string err;
    int status;
  };
  const std::string help = kUsage + "\nA Formula-1 team-manager game";
  for (const Case& c : {
           Case{{"--help"}, help, "", 0},
           Case{{"-h"}, help, "", 0},
           Case{{"--version"}, "kartovenza 1.5", "", 0},
           Case{{"-V"}, "kartovenza 1.5", "", 0},
           Case{{"--help", "--version"}, help, "", 0},
           Case{{"--carrer", "k.txt"}, "", "kartovenza: unknown option '--carrer'; " + kUsage + "\n", 2},
           Case{{"-x"}, "", "kartovenza: unknown option '-x'; " + kUsage + "\n", 2},
           Case{{"--help", "-x"}, "", "kartovenza: unknown option '-x'; " + kUsage + "\n", 2},
           Case{{"k.txt"}, "", "kartovenza: unexpected argument 'k.txt'; " + kUsage + "\n", 2},
           Case{{"--career"}, "", "kartovenza: --career needs a file name; " + kUsage + "\n", 2},
           Case{{"-c"}, "", "kartovenza: -c needs a file name; " + kUsage + "\n", 2},
           Case{{"--career="}, "", "kartovenza: --career needs a file name, not an empty one; " + kUsage + "\n", 2},
           Case{{"-c", "a", "-c", "b"}, "", "kartovenza: --career given twice; " + kUsage + "\n", 2},
           Case{{"--version=2"}, "", "kartovenza: --version takes no value; " + kUsage + "\n", 2},
       }) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    SCOPED_TRACE(line);
    const Outcome r = run(c.arguments, folder);
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
    if (c.outStart.empty()) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(names().empty());
  }
  // The version line, then the licence in a few lines, as GNU programs give it.
  const std::string version = run({"--version"}, folder).out;
  EXPECT_EQ(version.substr(version.find('\n')),
            "\nCopyright 2026 The Kartovenza developers.\n"
            "License MIT: <https://opensource.org/licenses/MIT>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

// A checkout's build is named by what git describes of it when it is built,
// not when it was configured: after a commit, the next build shows the new
// one. (The tests run after the build, on the same tree.)
TEST_F(ProgramTest, VersionNamesTheCheckoutAsBuilt) {
  if (std::string(KART_GIVEN_BUILD_VERSION) != "") GTEST_SKIP() << "the build was given its version";
  if (!fs::exists(KART_SOURCE_DIR "/.git")) GTEST_SKIP() << "not a git checkout";
  std::string described;
  if (FILE* git = popen("git -C '" KART_SOURCE_DIR "' describe --tags --always --dirty 2>/dev/null", "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, git) != nullptr) described += buffer;
    if (pclose(git) != 0) described.clear();
  }
  if (described.empty()) GTEST_SKIP() << "git does not describe the checkout";
  described.pop_back();  // its line end
  const std::string version = run({"--version"}, folder).out;
  EXPECT_EQ(version.substr(0, version.find('\n')), "kartovenza 1.5 (build " + described + ")");
}

// --help and --version on a full device: the failed write is told, as
// coreutils tell it, and the status is 1.
TEST_F(ProgramTest, WriteErrorOfHelpAndVersion) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const Outcome r = run({option}, folder, "/dev/full");
    EXPECT_EQ(r.err, "kartovenza: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);
  }
}

// Without arguments the game runs as it always did: here its input is a
// terminal, where a key ends each pause of the opening as a person's does,
// and the terminal hangs up at the title menu, which ends the input. Nothing
// is read or written.
TEST_F(ProgramTest, NoArgumentsPlaysAndSavesNothing) {
  const std::string out = folder + "/.out";
  const std::string err = folder + "/.err";
  int keyboard = -1;
  int input = -1;
  const winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
  ASSERT_EQ(openpty(&keyboard, &input, nullptr, nullptr, &size), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The terminal is only the game's input, not its controlling terminal:
    // its hang-up is the end of the input, not a signal.
    if (chdir(folder.c_str()) != 0) _exit(127);
    dup2(input, 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    close(input);
    close(keyboard);
    execl(KART_BINARY, KART_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input);
  auto shows = [&](const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
      if (testing::fileText(out).find(text) != std::string::npos) return true;
      usleep(10000);
    }
    return false;
  };
  for (const char* screen : {"@@", "Apresenta"}) {
    EXPECT_TRUE(shows(screen)) << screen;
    EXPECT_EQ(write(keyboard, "\r", 1), 1);
  }
  EXPECT_TRUE(shows("Pressione o nº e ENTER :"));
  close(keyboard);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(testing::fileText(out).find("KARTOVENZA - Temporada 2002 - Versão 1.5"), std::string::npos);
  EXPECT_EQ(testing::fileText(err), "");
  fs::remove(out);
  fs::remove(err);
  EXPECT_TRUE(names().empty());
}

TEST_F(ProgramTest, RefusedCareerFiles) {
  const std::string good = writeCareerText(CareerState{}, 1);
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // after "kartovenza: FILE: "
  };
  for (const Case& c : {
           Case{"wrong first line", "Kartovenza\n" + good.substr(good.find('\n') + 1),
                "line 1: not a career file of this game"},
           Case{"newer version", edited("format 1", "format 7"),
                "line 1: written by a newer version of the game (format 7; this one reads up to 1)"},
           Case{"unknown key", edited("wins = 0", "victories = 0"), "line 7: unknown key \"victories\""},
           Case{"missing key", edited("wins = 0\n", ""), "line 52: the file ends without \"wins\""},
           Case{"money beyond 32 bits", edited("money = 225000", "money = 9999999999"),
                "line 2: money: 9999999999 is beyond the 32-bit range"},
           Case{"race number above 11", edited("raceNumber = 0", "raceNumber = 13"),
                "line 23: raceNumber: 13 is not a whole number from 0 to 11"},
           Case{"name too long", edited("managerName = \"\"", "managerName = \"" + std::string(300, 'x') + "\""),
                "line 4: managerName: the name has 300 characters; a typed one has at most 255"},
           Case{"level no catalogue has", edited("engine.level = 0", "engine.level = 12"),
                "line 15: engine.level: 12 is no level of the catalogue"},
           Case{"too large", good + std::string(kLargestCareerText, '#'), "larger than 64 KiB"},
       }) {
    SCOPED_TRACE(c.name);
    const std::string file = folder + "/k.txt";
    std::ofstream(file, std::ios::binary) << c.text;
    const Outcome r = run({"--career", "k.txt"}, folder);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kartovenza: k.txt: " + c.error + "\n");
    EXPECT_EQ(r.out, "");  // the terminal untouched
    EXPECT_EQ(testing::fileText(file), c.text);
    EXPECT_EQ(names(), std::vector<std::string>{"k.txt"});
  }

  // A folder, a pipe, and a file another game holds.
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
  fs::create_directory(folder + "/dir");
  std::ofstream(folder + "/held.txt") << good;
  auto held = LockedCareerFile::open(folder + "/held.txt");
  ASSERT_TRUE(held.file);
  std::ofstream(folder + "/read-only.txt") << good;
  ASSERT_EQ(chmod((folder + "/read-only.txt").c_str(), 0444), 0);
  for (const auto& [name, error] : std::vector<std::pair<std::string, std::string>>{
           {"dir", "dir: not a regular file"},
           {"fifo", "fifo: not a regular file"},
           {"held.txt", "held.txt: in use by another game"},
           {"read-only.txt", "read-only.txt: read-only; the game saves the career only in a file it may write"},
       }) {
    const Outcome r = run({"-c", name}, folder);
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(r.err, "kartovenza: " + error + "\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(testing::fileText(folder + "/held.txt"), good);
  EXPECT_EQ(testing::fileText(folder + "/read-only.txt"), good);
}

// The game continuing a career saved in a folder, its answers written to a
// pipe as a test goes, its output and its standard error kept in files.
class GameOnAPipe {
 public:
  GameOnAPipe(const std::string& file, const std::string& folder)
      : out_(folder + "/.out"), err_(folder + "/.err"), file_(file) {
    int input[2];
    if (pipe(input) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      dup2(input[0], 0);
      close(input[1]);
      dup2(open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      dup2(open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      execl(KART_BINARY, KART_BINARY, "--career", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    input_ = input[1];
  }
  ~GameOnAPipe() {
    if (input_ >= 0) close(input_);
    if (child_ > 0 && status_ < 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }

  // Whether the game holds the career file's lock, within a few seconds.
  bool holdsTheFile() {
    for (int i = 0; i < 500; ++i) {
      const int fd = open(file_.c_str(), O_RDONLY);
      const bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      if (fd >= 0) close(fd);
      if (held) return true;
      usleep(10000);
    }
    return false;
  }
  void type(const std::string& answers) {
    EXPECT_EQ(write(input_, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  }
  // Whether the game's output shows text, within a few seconds.
  bool shows(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      if (testing::fileText(out_).find(text) != std::string::npos) return true;
      usleep(10000);
    }
    return false;
  }
  void signal(int sig) { kill(child_, sig); }
  // Closes the input, waits for the end, and returns the status as a shell
  // gives it.
  int status() {
    close(input_);
    input_ = -1;
    int status = 0;
    waitpid(child_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  std::string errors() const { return testing::fileText(err_); }

 private:
  std::string out_;
  std::string err_;
  std::string file_;
  pid_t child_ = -1;
  int input_ = -1;
  int status_ = -1;
};

// The team menu and back from a new career's main menu: the default
// suppliers' names change the career, so the second main menu saves.
const char* const kTeamMenuAndBack = "2\n4\n";

// A save that fails: the note on the last row is cut at 79 columns, so the
// whole line follows on standard error once the terminal is given back, and
// the status is a failed save's. A hang-up after it still tells it.
TEST_F(ProgramTest, AFailedSaveIsToldWholeOnStandardErrorAndByTheStatus) {
  for (const bool hangUp : {false, true}) {
    SCOPED_TRACE(hangUp ? "hung up" : "quit");
    const std::string sub = folder + "/" + std::string(60, 'f');
    fs::create_directory(sub);
    const std::string file = sub + "/career.txt";
    std::ofstream(file) << writeCareerText(CareerState{}, 1);
    GameOnAPipe game(file, folder);
    ASSERT_TRUE(game.holdsTheFile());
    // Once the game holds the file, its folder goes: the next save fails.
    fs::remove_all(sub);
    const std::string note =
        "kartovenza: career not saved to " + file + ": No such file or directory (creating a temporary file)";
    game.type(kTeamMenuAndBack);
    EXPECT_TRUE(game.shows(note.substr(0, 79)));
    if (hangUp) {
      game.signal(SIGHUP);
    } else {
      game.type("3\n");
    }
    EXPECT_EQ(game.status(), kExitSaveFailed);
    EXPECT_EQ(game.errors(), note + "\n");
  }
}

// A real full disk, where one can be mounted (as root): the save that fails
// is told, the file holds its old career, and saves that all hold end with 0.
TEST_F(ProgramTest, AFullDiskIsToldAndAnEmptierOneIsNot) {
  const std::string disk = folder + "/disk";
  fs::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string file = disk + "/career.txt";
  const std::string old = writeCareerText(CareerState{}, 1);
  std::ofstream(file) << old;
  {
    GameOnAPipe game(file, folder);
    ASSERT_TRUE(game.holdsTheFile());
    game.type(kTeamMenuAndBack);
    game.type("3\n");
    EXPECT_EQ(game.status(), 0);
    EXPECT_EQ(game.errors(), "");
  }
  std::ofstream(file) << old;
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  {
    GameOnAPipe game(file, folder);
    ASSERT_TRUE(game.holdsTheFile());
    game.type(kTeamMenuAndBack);
    game.type("3\n");
    EXPECT_EQ(game.status(), kExitSaveFailed);
    EXPECT_EQ(game.errors(), "kartovenza: career not saved to " + file + ": No space left on device (writing)\n");
  }
  EXPECT_EQ(testing::fileText(file), old);
}

}  // namespace
}  // namespace kart
