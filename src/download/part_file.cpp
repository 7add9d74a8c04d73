#include "download/part_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/text_lines.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

constexpr size_t kUniquePartLength = 6;  // what mkstemp puts for XXXXXX
constexpr mode_t kPartFileMode = 0600;   // what mkstemp makes it with

bool Failed(std::string* why, std::string reason) {
  if (why != nullptr) *why = std::move(reason);
  return false;
}

std::string SystemReason(std::string_view what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// The process's umask, read without setting it: umask() can only be read by
// changing it, which would give files made meanwhile by another thread the
// wrong mode.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  return 022;
}

// The mode tolm.txt gets: the one it has, or a new file's when it is new;
// false when something other than a regular file has its name.
bool DestinationMode(const fs::path& destination, mode_t& mode,
                     std::string* why) {
  struct stat existing {};
  if (::lstat(destination.c_str(), &existing) != 0) {
    if (errno != ENOENT) {
      return Failed(
          why, SystemReason("cannot look at " + destination.string(), errno));
    }
    mode = 0666 & ~CurrentUmask();
    return true;
  }
  if (!S_ISREG(existing.st_mode)) {
    return Failed(why, destination.string() + " is not a plain file");
  }
  mode = existing.st_mode & 07777;
  return true;
}

}  // namespace

std::optional<PartFile> PartFile::Create(const fs::path& destination,
                                         std::string* why) {
  std::string pattern = destination.string() + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    Failed(why,
           SystemReason("cannot write beside " + destination.string(), errno));
    return std::nullopt;
  }
  return PartFile(fd, pattern, destination);
}

PartFile::PartFile(PartFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::exchange(other.path_, {})),
      destination_(std::move(other.destination_)),
      size_(other.size_) {}

PartFile::~PartFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool PartFile::Write(std::string_view bytes) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (!WriteAll(fd_, bytes)) return false;
  size_ += static_cast<int64_t>(bytes.size());
  return true;
}

bool PartFile::Finish(std::string* why) {
  if (fd_ < 0) return true;
  // A file system that writes late (NFS) reports a failed write at the
  // close.
  if (::close(std::exchange(fd_, -1)) != 0) {
    return Failed(why, SystemReason("cannot write the document", errno));
  }
  return true;
}

bool PartFile::Install(std::string* why) {
  if (!Finish(why)) return false;
  mode_t mode = 0;
  if (!DestinationMode(destination_, mode, why)) return false;
  const int fd =
      ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return Failed(why, SystemReason("cannot reopen the document", errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return Failed(why, SystemReason("cannot store " + destination_.string(),
                                    error != 0 ? error : EINVAL));
  }
  ::close(fd);
  if (::rename(path_.c_str(), destination_.c_str()) != 0) {
    return Failed(why,
                  SystemReason("cannot store " + destination_.string(), errno));
  }
  path_.clear();
  return true;
}

bool IsPartFileName(std::string_view name) {
  const std::string_view prefix = std::string_view(kDownloadedFileName);
  if (name.size() != prefix.size() + 1 + kUniquePartLength ||
      name.substr(0, prefix.size()) != prefix || name[prefix.size()] != '.') {
    return false;
  }
  for (const char c : name.substr(prefix.size() + 1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

int RemoveLeftPartFiles(const FolderLock& held) {
  int removed = 0;
  std::error_code error;
  for (fs::directory_iterator entry(held.folder(), error), end;
       !error && entry != end; entry.increment(error)) {
    const fs::path& path = entry->path();
    if (!IsPartFileName(path.filename().string())) continue;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & 07777) != kPartFileMode) {
      continue;
    }
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

std::optional<int> RemoveLeftPartFiles(const fs::path& folder) {
  const std::optional<FolderLock> lock = FolderLock::TryTake(folder);
  if (!lock) return std::nullopt;
  return RemoveLeftPartFiles(*lock);
}

}  // namespace vantrel
