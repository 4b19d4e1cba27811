// The career file with Win32 calls, under Wine in CI: the same rules as on
// POSIX (locked for a whole run, saved whole, refused when unusable), with
// names in any language.
#include "app/windows/windows_career_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/windows/windows_text.h"

namespace kart {
namespace {

// Gives each test a folder of its own under the temporary path and clears it afterwards. The
// process id and the test's name are both in the folder's name, so runs side by side do not meet.
// Tests hand UTF-8 paths to WindowsCareerFile::open. An opened file holds its path until
// destroyed, so a test that reopens one must first let the earlier one go, by a block's end or a
// reset.
class CareerFileOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // GetTempPathW ends its path with a backslash, so the folder's name is joined on directly.
    folder_ = utf8(base) + "kartovenza-test-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryW(utf16(folder_).c_str(), nullptr);
  }
  void TearDown() override {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(utf16(folder_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring path = utf16(folder_ + "\\") + found.cFileName;
        // DeleteFileW refuses a read-only file, and one test leaves such a file, so the attribute
        // is cleared first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          RemoveDirectoryW(path.c_str());
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &found) != 0);
      // The search keeps the folder open, so it is closed before the folder is removed.
      FindClose(search);
    }
    RemoveDirectoryW(utf16(folder_).c_str());
  }
  std::string path(const std::string& name) const { return folder_ + "\\" + name; }
  // Skips directories, and with them the "." and ".." entries; a search that fails counts as 0.
  int filesInFolder() const {
    int count = 0;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(utf16(folder_ + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ++count;
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    return count;
  }
  std::string folder_;
};

TEST_F(CareerFileOnWindows, ANewFileIsCreatedSavedWholeAndReadBack) {
  const std::string name = path("carreira-çãé-日本語.txt");  // a name in any language
  {
    // The block ends this hold; without it the open below would be refused as in use.
    WindowsCareerFile::Opened opened = WindowsCareerFile::open(name);
    ASSERT_TRUE(opened.file) << opened.error;
    EXPECT_EQ(opened.file->text(), "");
    ASSERT_TRUE(opened.file->save("first\n")) << opened.file->error();
    ASSERT_TRUE(opened.file->save("second\n")) << opened.file->error();
  }
  EXPECT_NE(GetFileAttributesW(utf16(name).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(filesInFolder(), 1);  // no temporary file left beside it
  WindowsCareerFile::Opened again = WindowsCareerFile::open(name);
  ASSERT_TRUE(again.file) << again.error;
  EXPECT_EQ(again.file->text(), "second\n");
}

TEST_F(CareerFileOnWindows, ASecondGameIsRefusedAlsoAfterASave) {
  WindowsCareerFile::Opened first = WindowsCareerFile::open(path("c.txt"));
  ASSERT_TRUE(first.file) << first.error;
  WindowsCareerFile::Opened second = WindowsCareerFile::open(path("c.txt"));
  EXPECT_FALSE(second.file);
  EXPECT_NE(second.error.find("in use by another game"), std::string::npos) << second.error;
  // The first game still holds the file here, and saving must not give that hold up: the third
  // open meets the same refusal as the second.
  ASSERT_TRUE(first.file->save("saved\n")) << first.file->error();
  WindowsCareerFile::Opened third = WindowsCareerFile::open(path("c.txt"));
  EXPECT_FALSE(third.file);
  EXPECT_NE(third.error.find("in use by another game"), std::string::npos) << third.error;
}

TEST_F(CareerFileOnWindows, AFileThatCannotBeKeptIsRefusedUnchanged) {
  const std::string readOnly = path("read-only.txt");
  {
    WindowsCareerFile::Opened made = WindowsCareerFile::open(readOnly);
    ASSERT_TRUE(made.file) << made.error;
    ASSERT_TRUE(made.file->save("kept\n"));
  }
  // Set only after the file is saved and released, so that the refusal met is for read-only and
  // not for a file in use.
  SetFileAttributesW(utf16(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryW(utf16(path("a-folder")).c_str(), nullptr);
  // Each told is a fragment sought anywhere in the error; for the missing folder a ": " is enough.
  const struct {
    std::string file;
    std::string told;
  } cases[] = {
      {readOnly, "read-only"},
      {path("a-folder"), "not a regular file"},
      {path("missing-folder\\c.txt"), ": "},
  };
  for (const auto& c : cases) {
    WindowsCareerFile::Opened opened = WindowsCareerFile::open(c.file);
    EXPECT_FALSE(opened.file) << c.file;
    EXPECT_NE(opened.error.find(c.told), std::string::npos) << opened.error;
  }
}

// A save whose writing fails keeps the old text and leaves nothing behind.
long long failingWrite(int, const void*, std::size_t) {
  // A Win32 code goes into errno here, not a C one such as ENOSPC.
  errno = ERROR_DISK_FULL;
  return -1;
}
// This and replaceNothing return 0 and leave the disk alone, so the write is the one step that
// reports failure.
int flushNothing(int) { return 0; }
int replaceNothing(const char*, const char*) { return 0; }

TEST_F(CareerFileOnWindows, AFailedSaveIsToldAndKeepsTheOldText) {
  const std::string name = path("full.txt");
  {
    WindowsCareerFile::Opened made = WindowsCareerFile::open(name);
    ASSERT_TRUE(made.file);
    ASSERT_TRUE(made.file->save("old\n"));
  }
  WindowsCareerFile::Opened opened = WindowsCareerFile::open(name, {failingWrite, flushNothing, replaceNothing});
  ASSERT_TRUE(opened.file) << opened.error;
  EXPECT_FALSE(opened.file->save("new\n"));
  EXPECT_NE(opened.file->error().find("(writing)"), std::string::npos) << opened.file->error();
  EXPECT_EQ(filesInFolder(), 1);
  // Frees the path for the open below; the error text is read before this, as it belongs to the
  // file object.
  opened.file.reset();
  WindowsCareerFile::Opened again = WindowsCareerFile::open(name);
  ASSERT_TRUE(again.file);
  EXPECT_EQ(again.file->text(), "old\n");
}

}  // namespace
}  // namespace kart
