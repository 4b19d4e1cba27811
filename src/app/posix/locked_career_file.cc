// Opening, locking and safely replacing the career file with POSIX calls.
#include "app/posix/locked_career_file.h"

#include "app/career_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace kart {
namespace {

std::string reason(int error) { return std::strerror(error); }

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

// Where a name leads, so that saving replaces the file and not a symbolic
// link to it: the file itself, or for a file that does not exist yet, the
// name in its folder that the last link gives. Empty, with why set, when the
// links go round or the folder to create it in does not exist.
std::string resolvedPath(const std::string& given, std::string& why) {
  std::string path = given;
  for (int link = 0; link < 40; ++link) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    if (errno != ENOENT) return path;  // opening it tells why
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
      // Nothing of that name: it is created in its folder, which must exist.
      if (::realpath(folderOf(path).c_str(), resolved) == nullptr) {
        why = path == given ? reason(errno) : "leads to " + escapedForMessage(path) + ": " + reason(errno);
        return {};
      }
      return std::string(resolved) + "/" + nameOf(path);
    }
    if (!S_ISLNK(entry.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
    if (size < 0) return path;
    target.resize(static_cast<std::size_t>(size));
    const bool besideIt = target.starts_with('/') || path.find('/') == std::string::npos;
    path = besideIt ? target : folderOf(path) + "/" + target;
  }
  why = reason(ELOOP);
  return {};
}

// The file is opened, or created when no file of that name exists.
int openForLock(const std::string& path, bool& created) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  created = false;
  const int fd = ::open(path.c_str(), flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  created = true;
  return ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
}

// A save in progress is written beside the file, to ".kartovenza-", a hash of
// the file's name, "-" and six random characters: a name that always fits,
// however long the file's own, and is not another career file's.
constexpr std::size_t kRandomPart = 6;

std::string temporaryPrefix(const std::string& path) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (const char c : nameOf(path)) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string prefix = ".kartovenza-";
  for (int shift = 60; shift >= 0; shift -= 4) prefix += kHex[(hash >> shift) & 0xF];
  return prefix + "-";
}

// Makes the temporary file of a save, with its name in name; -1 with errno
// set when the folder refuses.
int makeTemporary(const std::string& path, std::string& name) {
  name = folderOf(path) + "/" + temporaryPrefix(path) + "XXXXXX";
  return ::mkostemp(name.data(), O_CLOEXEC);
}

// Removes what saves killed half-way left behind; only the holder of the
// lock saves, so none of them is in progress. Earlier versions named them
// ".NAME.saving-" and six random characters.
void removeLeftovers(const std::string& path) {
  DIR* folder = ::opendir(folderOf(path).c_str());
  if (folder == nullptr) return;
  const std::string prefixes[] = {temporaryPrefix(path), "." + nameOf(path) + ".saving-"};
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    for (const std::string& prefix : prefixes) {
      if (name.size() == prefix.size() + kRandomPart && name.starts_with(prefix)) {
        ::unlinkat(::dirfd(folder), entry->d_name, 0);
      }
    }
  }
  ::closedir(folder);
}

ssize_t writeCall(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int fsyncCall(int fd) { return ::fsync(fd); }
int renameCall(const char* from, const char* to) { return ::rename(from, to); }

}  // namespace

SaveCalls posixSaveCalls() { return {writeCall, fsyncCall, renameCall}; }

LockedCareerFile::Opened LockedCareerFile::open(const std::string& given, SaveCalls calls) {
  const std::string name = escapedForMessage(given);
  auto failure = [&](const std::string& what) { return Opened{std::nullopt, name + ": " + what}; };
  // Another game may rename a new file over the name between our open and
  // our lock; the lock then holds a file that has no name, and we try again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string why;
    const std::string path = resolvedPath(given, why);
    if (path.empty()) return failure(why);
    bool created = false;
    const int fd = openForLock(path, created);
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
    // A save would replace it whole; what its owner made read-only stays.
    if (!created && ((opened.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
      return refuse("read-only; the game saves the career only in a file it may write");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return refuse("in use by another game");
      return refuse(reason(errno));
    }
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
      ::close(fd);
      continue;
    }
    // Judged by its size before it is read, and again as it is read, since
    // the file may grow meanwhile.
    if (const CareerReadResult size = checkCareerSize(static_cast<std::uint64_t>(opened.st_size)); !size.ok()) {
      return refuse(size.message());
    }
    // Every save makes a file beside it: a folder that refuses is told now.
    std::string probe;
    const int probeFd = makeTemporary(path, probe);
    if (probeFd < 0) {
      return refuse("the game saves the career by writing a new file beside it, which its folder refuses: " +
                    reason(errno));
    }
    ::close(probeFd);
    ::unlink(probe.c_str());
    std::string text;
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return refuse(reason(errno));
      if (n == 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      if (const CareerReadResult size = checkCareerSize(text.size()); !size.ok()) return refuse(size.message());
    }
    removeLeftovers(path);
    return Opened{LockedCareerFile(name, path, fd, std::move(text), calls), {}};
  }
  return failure("keeps being replaced by another program");
}

LockedCareerFile::LockedCareerFile(std::string name, std::string path, int fd, std::string text, SaveCalls calls)
    : name_(std::move(name)), path_(std::move(path)), fd_(fd), text_(std::move(text)), calls_(calls) {}

LockedCareerFile::LockedCareerFile(LockedCareerFile&& other) noexcept
    : name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      fd_(other.fd_),
      text_(std::move(other.text_)),
      calls_(other.calls_),
      error_(std::move(other.error_)) {
  other.fd_ = -1;
}

LockedCareerFile::~LockedCareerFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LockedCareerFile::fail(const std::string& step) {
  error_ = "career not saved to " + name_ + ": " + reason(errno) + " (" + step + ")";
  return false;
}

bool LockedCareerFile::save(std::string_view text) {
  const std::string folder = folderOf(path_);
  std::string temporary;
  const int fd = makeTemporary(path_, temporary);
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

OpenedCareerFile openCareerFile(const std::string& path, SaveCalls calls) {
  LockedCareerFile::Opened opened = LockedCareerFile::open(path, calls);
  if (!opened.file) return {nullptr, std::move(opened.error)};
  return {std::make_unique<LockedCareerFile>(std::move(*opened.file)), {}};
}

}  // namespace kart
