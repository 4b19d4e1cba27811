// The career file on disk: what opening refuses, saves that fail at any step
// or are killed at any moment leave a whole file, and the lock.
#include "app/posix/locked_career_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/career_text.h"
#include "support/scratch_folder.h"

namespace kart {
namespace {

namespace fs = std::filesystem;

class LockedCareerFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

  void put(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string contents() { return testing::fileText(file); }
  // Every name in the folder: a failed save leaves no temporary file.
  std::vector<std::string> names() { return scratch.names(); }

  testing::ScratchFolder scratch;
  std::string folder = scratch.path();
  std::string file = scratch / "career.txt";
};

TEST_F(LockedCareerFileTest, NewFileIsCreatedEmptyAndSaved) {
  auto opened = LockedCareerFile::open(file);
  ASSERT_TRUE(opened.file) << opened.error;
  EXPECT_EQ(opened.file->text(), "");
  EXPECT_TRUE(fs::exists(file));
  ASSERT_TRUE(opened.file->save("first\n")) << opened.file->error();
  ASSERT_TRUE(opened.file->save("second\n")) << opened.file->error();
  EXPECT_EQ(contents(), "second\n");
  EXPECT_EQ(names(), std::vector<std::string>{"career.txt"});
}

TEST_F(LockedCareerFileTest, SavingKeepsTheModeAndTheLink) {
  put("old\n");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const std::string link = folder + "/link.txt";
  fs::create_symlink(file, link);
  {
    auto opened = LockedCareerFile::open(link);
    ASSERT_TRUE(opened.file) << opened.error;
    EXPECT_EQ(opened.file->text(), "old\n");
    ASSERT_TRUE(opened.file->save("new\n"));
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(contents(), "new\n");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Names up to the longest a folder takes, and links to a file not made yet,
// which is made where the link leads.
TEST_F(LockedCareerFileTest, LongNamesAndLinksToNoFileYetAreSaved) {
  for (const std::size_t length : {std::size_t{241}, std::size_t{NAME_MAX}}) {
    const std::string name(length, 'a');
    {
      auto opened = LockedCareerFile::open(folder + "/" + name);
      ASSERT_TRUE(opened.file) << opened.error;
      ASSERT_TRUE(opened.file->save("long\n")) << opened.file->error();
    }
    EXPECT_EQ(testing::fileText(folder + "/" + name), "long\n");
    EXPECT_EQ(names(), std::vector<std::string>{name});
    fs::remove(folder + "/" + name);
  }
  fs::create_directory(folder + "/real");
  const std::string link = folder + "/dangling";
  fs::create_symlink("real/none.txt", link);
  {
    auto opened = LockedCareerFile::open(link);
    ASSERT_TRUE(opened.file) << opened.error;
    EXPECT_EQ(opened.file->text(), "");
    ASSERT_TRUE(opened.file->save("made\n")) << opened.file->error();
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testing::fileText(folder + "/real/none.txt"), "made\n");
}

TEST_F(LockedCareerFileTest, RefusesWhatIsNoCareerFile) {
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string readOnly = folder + "/read-only.txt";
  std::ofstream(readOnly) << "saved\n";
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  fs::create_symlink("nowhere/none.txt", folder + "/lost");
  fs::create_symlink("loop", folder + "/loop");
  const std::string controls = folder + "/\x1b]0;x\a\n";  // its name is told escaped
  fs::create_directory(controls);
  put(std::string(kLargestCareerText + 1, 'x'));
  struct Case {
    std::string path;
    std::string error;
  };
  for (const Case& c : {
           Case{folder, folder + ": not a regular file"},
           Case{fifo, fifo + ": not a regular file"},
           Case{file, file + ": larger than 64 KiB"},
           Case{folder + "/missing/career.txt", folder + "/missing/career.txt: No such file or directory"},
           Case{readOnly, readOnly + ": read-only; the game saves the career only in a file it may write"},
           Case{folder + "/lost",
                folder + "/lost: leads to " + folder + "/nowhere/none.txt: No such file or directory"},
           Case{folder + "/loop", folder + "/loop: Too many levels of symbolic links"},
           Case{controls, folder + "/\\x1b]0;x\\x07\\x0a: not a regular file"},
       }) {
    auto opened = LockedCareerFile::open(c.path);
    EXPECT_FALSE(opened.file) << c.path;
    EXPECT_EQ(opened.error, c.error);
  }
  EXPECT_EQ(fs::file_size(file), kLargestCareerText + 1);
  EXPECT_EQ(testing::fileText(readOnly), "saved\n");
  put(std::string(kLargestCareerText, 'x'));
  EXPECT_TRUE(LockedCareerFile::open(file).file);
}

// A file the player may write in a folder the player may not: no save could
// ever make its new file there, so the start is refused, as for a read-only
// file. Root writes in any folder; the child that opens it is nobody then.
TEST_F(LockedCareerFileTest, AFolderThatRefusesNewFilesIsRefused) {
  constexpr uid_t kNobody = 65534;
  const std::string sub = folder + "/shut";
  const std::string inside = sub + "/career.txt";
  fs::create_directory(sub);
  std::ofstream(inside) << "saved\n";
  ASSERT_EQ(chmod(inside.c_str(), 0666), 0);
  ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(sub.c_str(), kNobody, kNobody), 0);
  }
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(1);
    const std::string error = LockedCareerFile::open(inside).error;
    _exit(write(answer[1], error.data(), error.size()) == static_cast<ssize_t>(error.size()) ? 0 : 1);
  }
  close(answer[1]);
  std::string error(512, '\0');
  error.resize(static_cast<std::size_t>(std::max<ssize_t>(0, read(answer[0], error.data(), error.size()))));
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(error, inside + ": the game saves the career by writing a new file beside it, which its folder "
                            "refuses: Permission denied");
  EXPECT_EQ(testing::fileText(inside), "saved\n");
  chmod(sub.c_str(), 0755);
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"shut"});
}

TEST_F(LockedCareerFileTest, ASecondGameOnTheFileIsRefused) {
  auto first = LockedCareerFile::open(file);
  ASSERT_TRUE(first.file);
  auto second = LockedCareerFile::open(file);
  EXPECT_FALSE(second.file);
  EXPECT_EQ(second.error, file + ": in use by another game");
  // The file a save puts in its place is locked before it has the name.
  ASSERT_TRUE(first.file->save("saved\n"));
  EXPECT_FALSE(LockedCareerFile::open(file).file);

  // Another process is refused too, and may go on once the first game ends.
  auto opensInChild = [&] {
    const pid_t child = fork();
    if (child == 0) _exit(LockedCareerFile::open(file).file ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(opensInChild());
  first.file.reset();
  EXPECT_TRUE(opensInChild());
  EXPECT_TRUE(LockedCareerFile::open(file).file);
}

// The fake calls: a write that fails once this many bytes are written, and
// one step that fails.
std::size_t bytesLeft = 0;
enum class Failing { Nothing, Write, Fsync, Rename } failing = Failing::Nothing;

ssize_t fakeWrite(int fd, const void* data, std::size_t size) {
  if (failing == Failing::Write && bytesLeft == 0) {
    errno = ENOSPC;
    return -1;
  }
  // Short writes, as a full disk gives them, up to the point of failure.
  const std::size_t n = failing == Failing::Write ? std::min({size, bytesLeft, std::size_t{7}}) : size;
  if (failing == Failing::Write) bytesLeft -= n;
  return ::write(fd, data, n);
}
int fakeFsync(int fd) {
  if (failing == Failing::Fsync) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}
int fakeRename(const char* from, const char* to) {
  if (failing == Failing::Rename) {
    errno = EXDEV;
    return -1;
  }
  return ::rename(from, to);
}

TEST_F(LockedCareerFileTest, ASaveThatFailsAtAnyPointLeavesTheOldFile) {
  const std::string oldText = "the old career\n";
  const std::string newText = "the new career, somewhat longer than the old one\n";
  put(oldText);
  auto opened = LockedCareerFile::open(file, {fakeWrite, fakeFsync, fakeRename});
  ASSERT_TRUE(opened.file);
  LockedCareerFile& store = *opened.file;
  for (std::size_t n = 0; n < newText.size(); ++n) {
    failing = Failing::Write;
    bytesLeft = n;
    EXPECT_FALSE(store.save(newText)) << n;
    EXPECT_EQ(contents(), oldText) << n;
  }
  EXPECT_EQ(store.error(), "career not saved to " + file + ": No space left on device (writing)");
  failing = Failing::Fsync;
  EXPECT_FALSE(store.save(newText));
  EXPECT_EQ(store.error(), "career not saved to " + file + ": Input/output error (flushing)");
  failing = Failing::Rename;
  EXPECT_FALSE(store.save(newText));
  EXPECT_EQ(contents(), oldText);
  EXPECT_EQ(names(), std::vector<std::string>{"career.txt"});

  failing = Failing::Nothing;
  EXPECT_TRUE(store.save(newText));
  EXPECT_EQ(store.error(), "");
  EXPECT_EQ(contents(), newText);
}

// A process that saves two texts in turn, killed at many moments: the file
// always holds one of them whole.
TEST_F(LockedCareerFileTest, AKilledSaveLeavesAWholeFile) {
  const std::string a = std::string(3000, 'a') + "\n";
  const std::string b = std::string(5000, 'b') + "\n";
  put(a);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      auto opened = LockedCareerFile::open(file);
      if (!opened.file) _exit(1);
      for (int i = 0;; ++i) opened.file->save(i % 2 == 0 ? b : a);
    }
    usleep(static_cast<useconds_t>(500 + round * 350));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not open the file";
    const std::string text = contents();
    EXPECT_TRUE(text == a || text == b) << "round " << round << ": " << text.size() << " bytes";
  }
  // What a killed save left behind goes when the file is opened again; a
  // file of the player's own with a name alike stays.
  put(a);
  std::ofstream(folder + "/.career.txt.saving-Ab12Cd") << "half a care";
  std::ofstream(folder + "/.career.txt.backup") << "mine";
  EXPECT_TRUE(LockedCareerFile::open(file).file);
  EXPECT_EQ(names(), (std::vector<std::string>{".career.txt.backup", "career.txt"}));
}

}  // namespace
}  // namespace kart
