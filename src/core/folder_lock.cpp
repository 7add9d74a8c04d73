#include "core/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vantrel {

namespace {

Error CannotLock(const std::filesystem::path& file, const char* why) {
  return Error("cannot lock the program folder (" + file.string() + "): " + why,
               ErrorKind::kInputOutput);
}

}  // namespace

Result<FolderLock> FolderLock::TryTake(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kFolderLockFileName;
  // Never through a link, and never waiting on a pipe put in its place. The
  // file holds nothing and is never removed: a holder that removed it would
  // let the next load lock a new file while a third still held the old one.
  const int fd = ::open(
      file.c_str(),
      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return CannotLock(file, strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return CannotLock(file, "not a regular file");
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Error(kFolderBusyReason, ErrorKind::kBusy);
    return CannotLock(file, strerror(error));
  }
  return FolderLock(fd, folder);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folder_(std::move(other.folder_)) {}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

}  // namespace vantrel
