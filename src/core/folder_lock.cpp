#include "core/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/text_lines.h"

namespace vantrel {

namespace {

Error CannotLock(const std::filesystem::path& file, const char* why) {
  return Error("cannot lock the program folder (" + file.string() + "): " + why,
               ErrorKind::kInputOutput);
}

// Takes an flock without waiting; 0, or the errno of the failure.
int LockNow(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// Whether `fd` is the file at `path` now: a lock file removed or replaced
// after it was opened is no longer the one the next holder locks.
bool IsFileAt(int fd, const std::filesystem::path& path) {
  struct stat held {
  }, there{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &there) == 0 &&
         held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

// Attempts at the lock file when it keeps being replaced under us.
constexpr int kMostAttempts = 5;

// The folder itself, locked: a lock file that the user removes while a
// download holds it would otherwise let the next download lock a new one
// and run beside it. -1 when the folder cannot be locked so (a file system
// without locks on folders): the lock file's lock then holds alone.
Result<int> LockFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;  // the lock file says why
  const int error = LockNow(fd);
  if (error == 0) return fd;
  ::close(fd);
  if (error == EWOULDBLOCK) return Error(kFolderBusyReason, ErrorKind::kBusy);
  return -1;
}

// The lock file at `file`, opened and locked; -1 when it was removed or
// replaced between the open and the lock, so that the one there now is to
// be tried.
Result<int> LockFile(const std::filesystem::path& file) {
  // Never through a link, and never waiting on a pipe put in its place. The
  // file is never removed: a holder that removed it would let the next load
  // lock a new file while a third still held the old one.
  const int fd = ::open(
      file.c_str(),
      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return CannotLock(file, strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return CannotLock(file, "not a regular file");
  }
  if (const int error = LockNow(fd); error != 0) {
    ::close(fd);
    if (error == EWOULDBLOCK) return Error(kFolderBusyReason, ErrorKind::kBusy);
    return CannotLock(file, strerror(error));
  }
  if (IsFileAt(fd, file)) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

Result<FolderLock> FolderLock::TryTake(const std::filesystem::path& folder) {
  const Result<int> folder_fd = LockFolder(folder);
  if (!folder_fd.ok()) return Error(folder_fd.error(), folder_fd.kind());
  const std::filesystem::path file = folder / kFolderLockFileName;
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    const Result<int> fd = LockFile(file);
    if (fd.ok() && fd.value() < 0) continue;
    if (fd.ok()) return FolderLock(fd.value(), folder_fd.value(), folder);
    if (folder_fd.value() >= 0) ::close(folder_fd.value());
    return Error(fd.error(), fd.kind());
  }
  if (folder_fd.value() >= 0) ::close(folder_fd.value());
  return CannotLock(file, "it keeps being replaced");
}

Result<void> FolderLock::Record(std::string_view name) const {
  if (::lseek(fd_, 0, SEEK_END) < 0 ||
      !WriteAll(fd_, std::string(name) + "\n")) {
    return CannotLock(folder_ / kFolderLockFileName, strerror(errno));
  }
  return {};
}

std::vector<std::string> FolderLock::TakeRecords() const {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    at += got;
  }
  std::vector<std::string> names;
  LineReader lines(text, LineEnds::kAnyNewline);
  while (const std::optional<std::string_view> line = lines.Next()) {
    if (!line->empty()) names.emplace_back(*line);
  }
  if (::ftruncate(fd_, 0) != 0) {
    // Kept for the next holder, which removes only what is still there.
  }
  return names;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_fd_(std::exchange(other.folder_fd_, -1)),
      folder_(std::move(other.folder_)) {}

FolderLock::~FolderLock() {
  // Closing lets the locks go.
  if (fd_ >= 0) ::close(fd_);
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

}  // namespace vantrel
