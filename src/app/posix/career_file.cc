// Opening, locking and safely replacing the career file with POSIX calls.
#include "app/posix/career_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kart {
namespace {

std::string reason(int error) { return std::strerror(error); }

// A file named through a symbolic link is kept where the link points, so that
// saving replaces the file and not the link.
std::string resolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int openForLock(const std::string& path) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int fd = ::open(path.c_str(), flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  return ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
}

// A save in progress is written to ".NAME.saving-" and six random characters
// beside the file.
std::string temporaryPrefix(const std::string& path) { return "." + nameOf(path) + ".saving-"; }

// Removes what saves killed half-way left behind; only the holder of the
// lock saves, so none of them is in progress.
void removeLeftovers(const std::string& path) {
  DIR* folder = ::opendir(folderOf(path).c_str());
  if (folder == nullptr) return;
  const std::string prefix = temporaryPrefix(path);
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) {
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

ssize_t writeCall(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int fsyncCall(int fd) { return ::fsync(fd); }
int renameCall(const char* from, const char* to) { return ::rename(from, to); }

}  // namespace

SaveCalls posixSaveCalls() { return {writeCall, fsyncCall, renameCall}; }

CareerFile::Opened CareerFile::open(const std::string& given, SaveCalls calls) {
  const std::string path = resolvedPath(given);
  auto failure = [&](const std::string& what) { return Opened{std::nullopt, given + ": " + what}; };
  // Another game may rename a new file over the name between our open and
  // our lock; the lock then holds a file that has no name, and we try again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = openForLock(path);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // created by someone else just now
      return failure(reason(errno));
    }
    auto refuse = [&](const std::string& what) {
      ::close(fd);
      return failure(what);
    };
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return refuse(reason(errno));
    if (!S_ISREG(opened.st_mode)) return refuse("not a regular file");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return refuse("in use by another game");
      return refuse(reason(errno));
    }
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
      ::close(fd);
      continue;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return refuse(reason(errno));
      if (n == 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.size() > kLargestFile) return refuse("larger than 64 KiB");
    }
    removeLeftovers(path);
    return Opened{CareerFile(given, path, fd, std::move(text), calls), {}};
  }
  return failure("keeps being replaced by another program");
}

CareerFile::CareerFile(std::string name, std::string path, int fd, std::string text, SaveCalls calls)
    : name_(std::move(name)), path_(std::move(path)), fd_(fd), text_(std::move(text)), calls_(calls) {}

CareerFile::CareerFile(CareerFile&& other) noexcept
    : name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      fd_(other.fd_),
      text_(std::move(other.text_)),
      calls_(other.calls_),
      error_(std::move(other.error_)) {
  other.fd_ = -1;
}

CareerFile::~CareerFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool CareerFile::fail(const std::string& step) {
  error_ = "career not saved to " + name_ + ": " + reason(errno) + " (" + step + ")";
  return false;
}

bool CareerFile::save(std::string_view text) {
  const std::string folder = folderOf(path_);
  std::string temporary = folder + "/" + temporaryPrefix(path_) + "XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail("creating a temporary file");
  auto abandon = [&](const std::string& step) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    errno = error;
    return fail(step);
  };

  struct stat current {};
  if (::fstat(fd_, &current) == 0) ::fchmod(fd, current.st_mode & 07777);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = calls_.write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return abandon("writing");
    }
    done += static_cast<std::size_t>(n);
  }
  if (calls_.fsync(fd) != 0) return abandon("flushing");
  // Locked before it takes the name, so the name is never unlocked.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return abandon("locking");
  if (calls_.rename(temporary.c_str(), path_.c_str()) != 0) return abandon("renaming");

  ::close(fd_);
  fd_ = fd;
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return fail("syncing the folder");
  const bool synced = calls_.fsync(folderFd) == 0 || errno == EINVAL;
  const int error = errno;
  ::close(folderFd);
  errno = error;
  if (!synced) return fail("syncing the folder");
  error_.clear();
  return true;
}

}  // namespace kart
