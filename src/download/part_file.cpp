/*
 * Gathers a download's bytes in a scratch file through FileReplacement and records its name under
 * the folder lock, so that a later run can find a leftover. The order is Create, Write, then
 * Install, which closes the file before committing it. Removal works only from the recorded names.
 */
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

constexpr const char* kPartFilePrefix = ".tolm.txt.part-";

}  // namespace

Result<PartFile> PartFile::Create(const fs::path& destination,
                                  const FolderLock* held) {
  ReplacementOptions options;
  options.scratch_prefix = kPartFilePrefix;
  Result<FileReplacement> file = FileReplacement::Open(destination, options);
  if (!file.ok()) return Error(file.error());
  PartFile part(std::move(file).value());
  if (held != nullptr) {
    // When recording fails, the return destroys `part` and with it the new file, so no unrecorded
    // leftover stays.
    if (Result<void> recorded = held->Record(part.path().filename().string());
        !recorded.ok()) {
      return Error(recorded.error());
    }
  }
  return part;
}

bool PartFile::Write(std::string_view bytes) {
  // No system call has run here, so errno is set by hand for the caller.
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
  return IsUniqueName(kPartFilePrefix, name);
}

int RemoveLeftPartFiles(const FolderLock& held) {
  int removed = 0;
  for (const std::string& name : held.TakeRecords()) {
    if (!IsPartFileName(name)) continue;
    const fs::path path = held.folder() / name;
    struct stat status {};
    // lstat describes a link itself, not its target, so a link fails the S_ISREG test and stays.
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::unlink(path.c_str()) == 0) {
      ++removed;
    }
  }
  return removed;
}

std::optional<int> RemoveLeftPartFiles(const fs::path& folder) {
  const Result<FolderLock> lock = FolderLock::TryTake(folder);
  if (!lock.ok()) return std::nullopt;
  return RemoveLeftPartFiles(lock.value());
}

}  // namespace vantrel
