// A career file on disk: opened, checked and locked once at start, then
// replaced whole at every save.
//
// A file named through a symbolic link is saved where the link leads, created
// there when it does not exist yet, as an editor does.
//
// A save writes a temporary file in the same folder, flushes it to the disk,
// locks it and renames it over the file, then syncs the folder, so that a
// crash, a kill or a full disk at any moment leaves either the old text or
// the new one. The lock is an advisory flock() held for as long as the object
// lives; since the renamed file is locked before its rename, the name is
// never without a lock, and a second game on the same file is refused.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/career_file.h"

namespace kart {

// The calls a save makes that can fail on a real disk; tests replace them to
// make a save fail at any step.
struct SaveCalls {
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
};
SaveCalls posixSaveCalls();

class LockedCareerFile final : public CareerFile {
 public:
  struct Opened;
  // Opens the file, creating it empty when it does not exist, and locks it.
  // Refuses a file that is not a regular file, is read-only, is in a folder
  // where no file can be made (as every save makes one), is larger than a
  // career's text may be (checkCareerSize) or is in use by another game.
  // Messages start with the file's
  // name, its bytes other than printable ASCII escaped.
  static Opened open(const std::string& path, SaveCalls calls = posixSaveCalls());

  LockedCareerFile(LockedCareerFile&& other) noexcept;
  LockedCareerFile& operator=(LockedCareerFile&&) = delete;
  ~LockedCareerFile() override;

  const std::string& text() const override { return text_; }
  const std::string& name() const override { return name_; }
  bool save(std::string_view text) override;
  const std::string& error() const override { return error_; }

 private:
  LockedCareerFile(std::string name, std::string path, int fd, std::string text, SaveCalls calls);
  bool fail(const std::string& step);

  std::string name_;
  std::string path_;  // where the name leads, through any symbolic link
  int fd_ = -1;       // the open file holding the lock
  std::string text_;
  SaveCalls calls_;
  std::string error_;
};

struct LockedCareerFile::Opened {
  std::optional<LockedCareerFile> file;
  std::string error;  // "FILE: what is wrong" when file is empty
};

// The same, as the program's career file.
OpenedCareerFile openCareerFile(const std::string& path, SaveCalls calls = posixSaveCalls());

}  // namespace kart
