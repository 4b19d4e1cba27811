// The career file with Win32 calls: the same rules as on POSIX. The lock is a
// LockFileEx on one byte far beyond any career's end, so that it refuses a
// second game without locking the text against a reader. A save writes a
// temporary file beside the career, flushes it and puts it in the career's
// place with ReplaceFileW (which, unlike MoveFileExW or a rename by handle,
// replaces a file that is open, but only once the new one is closed), then
// locks the new file and flushes the folder. So that the moment between the
// replace and the new lock lets no second game in, the run also holds a
// mutex named after the file's full path. Paths are UTF-8 here and UTF-16
// for Windows.
#include "app/windows/windows_career_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "app/career_text.h"
#include "app/windows/save_guard.h"
#include "app/windows/windows_text.h"

namespace kart {
namespace {

// Far beyond any career's size, which checkCareerSize bounds.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

std::string reason(DWORD error) { return windowsErrorText(error); }

std::size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string folderOf(const std::string& path) {
  const std::size_t slash = lastSeparator(path);
  if (slash == std::string::npos) return ".";
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = lastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string inFolder(const std::string& folder, const std::string& name) {
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "\\" + name;
}

// Held by a save from its first step to its last, and for good by stopSaves():
// a save that would start after it waits until the process ends.
struct SavingLock {
  SavingLock() { InitializeCriticalSection(&section); }
  CRITICAL_SECTION section;
};
CRITICAL_SECTION& saving() {
  static SavingLock lock;
  return lock.section;
}
struct SaveUnderWay {
  SaveUnderWay() { EnterCriticalSection(&saving()); }
  ~SaveUnderWay() { LeaveCriticalSection(&saving()); }
  SaveUnderWay(const SaveUnderWay&) = delete;
  SaveUnderWay& operator=(const SaveUnderWay&) = delete;
};

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool lockHandle(HANDLE handle) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// Takes the mutex of the file's full path (compared without case, as
// Windows compares names); nullptr when another game holds it.
HANDLE takeCareerMutex(HANDLE file) {
  wchar_t full[32768];
  const DWORD size = GetFinalPathNameByHandleW(file, full, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  std::wstring path = size > 0 && size < 32768 ? std::wstring(full, size) : std::wstring(L"?");
  CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
  std::uint64_t hash = 14695981039346656037u;
  for (const wchar_t c : path) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211u;
  wchar_t name[64];
  wsprintfW(name, L"Local\\kartovenza-career-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
            static_cast<unsigned long>(hash & 0xFFFFFFFF));
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

constexpr std::size_t kRandomPart = 6;

std::string temporaryPrefix(const std::string& path) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (const char c : nameOf(path)) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string prefix = ".kartovenza-";
  for (int shift = 60; shift >= 0; shift -= 4) prefix += kHex[(hash >> shift) & 0xF];
  return prefix + "-";
}

// Creates the temporary file of a save, open for writing and shared so that
// it can be renamed while open; -1 with the error in error.
int makeTemporary(const std::string& path, std::string& name, DWORD& error) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = inFolder(folderOf(path), temporaryPrefix(path));
    // Unpredictable enough: CREATE_NEW settles a clash by trying again.
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    std::uint64_t r = (static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{GetCurrentProcessId()} << 32)) +
                      static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < kRandomPart; ++i) {
      r = r * 6364136223846793005u + 1442695040888963407u;
      name += kLetters[(r >> 33) % (sizeof kLetters - 1)];
    }
    const HANDLE handle = CreateFileW(utf16(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
      if (fd >= 0) return fd;
      CloseHandle(handle);
      error = ERROR_TOO_MANY_OPEN_FILES;
      return -1;
    }
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return -1;
  }
  return -1;
}

void removeLeftovers(const std::string& path) {
  const std::string prefix = temporaryPrefix(path);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(utf16(inFolder(folderOf(path), prefix + "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = utf8(found.cFileName);
    if (name.size() == prefix.size() + kRandomPart && name.starts_with(prefix)) {
      DeleteFileW(utf16(inFolder(folderOf(path), name)).c_str());
    }
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
}

long long writeCall(int fd, const void* data, std::size_t size) {
  DWORD written = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
  if (WriteFile(handleOf(fd), data, chunk, &written, nullptr) == 0) {
    errno = static_cast<int>(GetLastError());
    return -1;
  }
  return static_cast<long long>(written);
}

int flushCall(int fd) {
  if (FlushFileBuffers(handleOf(fd)) != 0) return 0;
  errno = static_cast<int>(GetLastError());
  return -1;
}

int replaceCall(const char* from, const char* to) {
  const std::wstring source = utf16(from);
  const std::wstring target = utf16(to);
  if (ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) !=
      0) {
    return 0;
  }
  // A career file deleted meanwhile: the new one takes its name.
  if (GetLastError() == ERROR_FILE_NOT_FOUND &&
      MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  errno = static_cast<int>(GetLastError());
  return -1;
}

}  // namespace

void stopSaves() { EnterCriticalSection(&saving()); }

WindowsSaveCalls windowsSaveCalls() { return {writeCall, flushCall, replaceCall}; }

WindowsCareerFile::Opened WindowsCareerFile::open(const std::string& given, WindowsSaveCalls calls) {
  const std::string name = escapedForMessage(given);
  auto failure = [&](const std::string& what) { return Opened{std::nullopt, name + ": " + what}; };
  const std::wstring wide = utf16(given);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return failure("not a regular file");
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return failure("read-only; the game saves the career only in a file it may write");
  }
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failure(reason(GetLastError()));
  auto refuse = [&](const std::string& what) {
    CloseHandle(handle);
    return failure(what);
  };
  if (GetFileType(handle) != FILE_TYPE_DISK) return refuse("not a regular file");
  if (!lockHandle(handle)) {
    const DWORD error = GetLastError();
    return refuse(error == ERROR_LOCK_VIOLATION ? "in use by another game" : reason(error));
  }
  const HANDLE mutex = takeCareerMutex(handle);
  if (mutex == nullptr) return refuse("in use by another game");
  auto refuseHeld = [&](const std::string& what) {
    CloseHandle(mutex);
    return refuse(what);
  };
  LARGE_INTEGER size{};
  if (GetFileSizeEx(handle, &size) == 0) return refuseHeld(reason(GetLastError()));
  if (const CareerReadResult fits = checkCareerSize(static_cast<std::uint64_t>(size.QuadPart)); !fits.ok()) {
    return refuseHeld(fits.message());
  }
  // Every save makes a file beside it: a folder that refuses is told now.
  std::string probe;
  DWORD probeError = 0;
  const int probeFd = makeTemporary(given, probe, probeError);
  if (probeFd < 0) {
    return refuseHeld("the game saves the career by writing a new file beside it, which its folder refuses: " +
                      reason(probeError));
  }
  _close(probeFd);
  DeleteFileW(utf16(probe).c_str());
  std::string text;
  char buffer[8192];
  for (;;) {
    DWORD n = 0;
    if (ReadFile(handle, buffer, sizeof buffer, &n, nullptr) == 0) return refuseHeld(reason(GetLastError()));
    if (n == 0) break;
    text.append(buffer, n);
    if (const CareerReadResult fits = checkCareerSize(text.size()); !fits.ok()) return refuseHeld(fits.message());
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) return refuseHeld(reason(ERROR_TOO_MANY_OPEN_FILES));
  removeLeftovers(given);
  return Opened{WindowsCareerFile(name, given, fd, mutex, std::move(text), calls), {}};
}

WindowsCareerFile::WindowsCareerFile(std::string name, std::string path, int fd, void* mutex, std::string text,
                                     WindowsSaveCalls calls)
    : name_(std::move(name)),
      path_(std::move(path)),
      fd_(fd),
      mutex_(mutex),
      text_(std::move(text)),
      calls_(calls) {}

WindowsCareerFile::WindowsCareerFile(WindowsCareerFile&& other) noexcept
    : name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      fd_(other.fd_),
      mutex_(other.mutex_),
      text_(std::move(other.text_)),
      calls_(other.calls_),
      error_(std::move(other.error_)) {
  other.fd_ = -1;
  other.mutex_ = nullptr;
}

WindowsCareerFile::~WindowsCareerFile() {
  if (fd_ < 0) return;
  _close(fd_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool WindowsCareerFile::fail(const std::string& step) {
  error_ = "career not saved to " + name_ + ": " + reason(static_cast<DWORD>(errno)) + " (" + step + ")";
  return false;
}

bool WindowsCareerFile::save(std::string_view text) {
  const SaveUnderWay underWay;
  std::string temporary;
  DWORD error = 0;
  const int fd = makeTemporary(path_, temporary, error);
  if (fd < 0) {
    errno = static_cast<int>(error);
    return fail("creating a temporary file");
  }
  auto abandon = [&](const std::string& step) {
    const int saved = errno;
    _close(fd);
    DeleteFileW(utf16(temporary).c_str());
    errno = saved;
    return fail(step);
  };
  for (std::size_t done = 0; done < text.size();) {
    const long long n = calls_.write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      if (n == 0) errno = ERROR_DISK_FULL;
      return abandon("writing");
    }
    done += static_cast<std::size_t>(n);
  }
  if (calls_.flush(fd) != 0) return abandon("flushing");
  _close(fd);  // ReplaceFileW takes only a closed file
  if (calls_.replace(temporary.c_str(), path_.c_str()) != 0) {
    const int saved = errno;
    DeleteFileW(utf16(temporary).c_str());
    errno = saved;
    return fail("renaming");
  }
  // The new file locked; until then the run's mutex keeps a second game out.
  const HANDLE replaced = CreateFileW(utf16(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const int replacedFd =
      replaced == INVALID_HANDLE_VALUE ? -1 : _open_osfhandle(reinterpret_cast<intptr_t>(replaced), _O_BINARY);
  if (replacedFd < 0 || !lockHandle(replaced)) {
    errno = static_cast<int>(GetLastError());
    if (replacedFd >= 0) _close(replacedFd);
    return fail("locking the new file");
  }
  _close(fd_);
  fd_ = replacedFd;
  // The folder's entry flushed too, where the file system lets a folder be.
  const HANDLE folder = CreateFileW(utf16(folderOf(path_)).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(folder);
    CloseHandle(folder);
  }
  error_.clear();
  return true;
}

OpenedCareerFile openCareerFile(const std::string& path, WindowsSaveCalls calls) {
  WindowsCareerFile::Opened opened = WindowsCareerFile::open(path, calls);
  if (!opened.file) return {nullptr, std::move(opened.error)};
  return {std::make_unique<WindowsCareerFile>(std::move(*opened.file)), {}};
}

}  // namespace kart
