// The career file on Windows (career_file.h), with Win32 calls and the same
// rules as on POSIX: locked against a second game for the whole run, a
// second game started after a save still refused; saved whole by a
// temporary file beside it, flushed and put in its place; refused when it
// is read-only, not a file, too large or in use. Paths are UTF-8 here, and
// the file's name in any language.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/career_file.h"

namespace kart {

// The calls a save makes that can fail on a real disk, on the temporary
// file's descriptor; tests replace them to make a save fail at any step.
// Each returns -1 (or 0 written) with the Windows error in errno.
struct WindowsSaveCalls {
  long long (*write)(int fd, const void* data, std::size_t size);
  int (*flush)(int fd);
  int (*replace)(const char* from, const char* to);
};
WindowsSaveCalls windowsSaveCalls();

class WindowsCareerFile final : public CareerFile {
 public:
  struct Opened;
  // Opens the file, creating it empty when it does not exist, and locks it.
  static Opened open(const std::string& path, WindowsSaveCalls calls = windowsSaveCalls());

  WindowsCareerFile(WindowsCareerFile&& other) noexcept;
  WindowsCareerFile& operator=(WindowsCareerFile&&) = delete;
  ~WindowsCareerFile() override;

  const std::string& text() const override { return text_; }
  const std::string& name() const override { return name_; }
  bool save(std::string_view text) override;
  const std::string& error() const override { return error_; }

 private:
  WindowsCareerFile(std::string name, std::string path, int fd, void* mutex, std::string text,
                    WindowsSaveCalls calls);
  bool fail(const std::string& step);

  std::string name_;
  std::string path_;
  int fd_ = -1;            // the open file holding the lock
  void* mutex_ = nullptr;  // the HANDLE of the mutex named after the file's path, held for the run
  std::string text_;
  WindowsSaveCalls calls_;
  std::string error_;
};

struct WindowsCareerFile::Opened {
  std::optional<WindowsCareerFile> file;
  std::string error;  // "FILE: what is wrong" when file is empty
};

OpenedCareerFile openCareerFile(const std::string& path, WindowsSaveCalls calls = windowsSaveCalls());

}  // namespace kart
