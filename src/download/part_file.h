// The file a downloaded document is written to until the weather loaded from
// it is committed: `.tolm.txt.part-` and six letters or digits, beside
// tolm.txt, made new and unique by each download so that two programs never
// share one, and named so that no file of the user's has such a name by
// chance. It is renamed over tolm.txt only then, and removed in every other
// case, so that tolm.txt and the stored weather change together or not at
// all. A part file left by a crash is removed by the next start or download:
// only one whose name the folder's lock file holds (core/folder_lock.h), so
// that nothing but a file this program made is ever removed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_replacement.h"
#include "core/folder_lock.h"

namespace vantrel {

inline constexpr const char* kDownloadedFileName = "tolm.txt";

class PartFile {
 public:
  // A new, empty part file beside `destination`, readable and writable by
  // its owner only, or why it cannot be made. Its name is recorded in
  // `held`, the lock of its folder, when given.
  static Result<PartFile> Create(const std::filesystem::path& destination,
                                 const FolderLock* held = nullptr);

  PartFile(PartFile&& other) noexcept = default;
  PartFile& operator=(PartFile&&) = delete;
  PartFile(const PartFile&) = delete;
  // Removes the file unless it was installed.
  ~PartFile() = default;

  const std::filesystem::path& path() const { return file_.scratch(); }
  const std::filesystem::path& destination() const { return file_.target(); }
  int64_t size() const { return size_; }

  // Appends `bytes`; false, with errno set, when the write fails.
  bool Write(std::string_view bytes);
  // Ends the writing: the file is closed and may be read by its path. Fails
  // when the last of it could not be written.
  Result<void> Finish();
  // Renames the file (as it now is at its path: a reader may have rewritten
  // it) over the destination, with the destination's mode, or a new file's
  // mode when there is none, and on the disk before the rename. Refuses to
  // replace anything but a regular file (a link, a folder, a device). Fails
  // when any step fails; the file is then removed when this object ends and
  // the destination is as it was.
  Result<void> Install();

 private:
  explicit PartFile(FileReplacement file) : file_(std::move(file)) {}

  FileReplacement file_;
  int64_t size_ = 0;
};

// Whether `name` is a part file's: `.tolm.txt.part-` and six letters or
// digits.
bool IsPartFileName(std::string_view name);

// Removes the part files left in `held`'s folder by a download that could
// not remove its own (a crash, a kill): regular files (never a link) with a
// part file's name that the lock file holds. Runs only under the folder's
// lock, since the part file of a running download is that download's.
// Returns how many were removed.
int RemoveLeftPartFiles(const FolderLock& held);

// The same for start-up: takes the folder's lock for the moment of the
// removal. Nothing is removed, and nothing returned, when another load or
// download holds the lock (its part file is its own) or it cannot be taken.
std::optional<int> RemoveLeftPartFiles(const std::filesystem::path& folder);

}  // namespace vantrel
