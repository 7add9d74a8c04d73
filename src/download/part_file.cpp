#include "download/part_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/text_lines.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kPartFileMode = 0600;  // a scratch file's mode until installed

}  // namespace

Result<PartFile> PartFile::Create(const fs::path& destination) {
  Result<FileReplacement> file = FileReplacement::Open(destination);
  if (!file.ok()) return Error(file.error());
  return PartFile(std::move(file).value());
}

bool PartFile::Write(std::string_view bytes) {
  if (file_.fd() < 0) {
    errno = EBADF;
    return false;
  }
  if (!WriteAll(file_.fd(), bytes)) return false;
  size_ += static_cast<int64_t>(bytes.size());
  return true;
}

Result<void> PartFile::Finish() { return file_.Close(); }

Result<void> PartFile::Install() {
  if (Result<void> finished = Finish(); !finished.ok()) return finished;
  return file_.Commit();
}

bool IsPartFileName(std::string_view name) {
  return IsScratchFileName(kDownloadedFileName, name);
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
  const Result<FolderLock> lock = FolderLock::TryTake(folder);
  if (!lock.ok()) return std::nullopt;
  return RemoveLeftPartFiles(lock.value());
}

}  // namespace vantrel
