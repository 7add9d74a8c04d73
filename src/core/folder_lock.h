// One load or download of a program folder at a time, across processes.
//
// A load empties and refills the weather database and a download replaces
// tolm.txt beside it; two of them at once on one folder, in one program or
// in two (the desktop program and vantrelctl, or two vantrelctl), would
// leave the table holding one document and tolm.txt another. Each takes the
// folder's lock when it starts and keeps it to its end; one that finds the
// lock taken is refused at once rather than queued behind a wait of unknown
// length. The lock is an flock on a file of its own in the folder, and on
// the folder itself, so the system lets it go when its holder ends, however
// it ends, and a lock file removed meanwhile does not let a second one in.
//
// The lock file also holds the names of the files its holders made for
// themselves (a download's part file): a later holder that finds one of
// them still there knows it for a file left by a crash, never for one of
// the user's.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace vantrel {

inline constexpr const char* kFolderLockFileName = "vantrel.lock";
inline constexpr const char* kFolderBusyReason =
    "another load or download of this program folder is running";

class FolderLock {
 public:
  // Takes the lock of `folder` without waiting. Fails as kBusy, with
  // kFolderBusyReason, when another load or download holds it (a second
  // FolderLock of the same process included), and as kInputOutput when the
  // lock file cannot be opened or locked.
  static Result<FolderLock> TryTake(const std::filesystem::path& folder);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

  const std::filesystem::path& folder() const { return folder_; }

  // Notes in the lock file that the holder made the file `name` of the
  // folder for itself.
  Result<void> Record(std::string_view name) const;
  // The names earlier holders noted, which are forgotten from now on.
  std::vector<std::string> TakeRecords() const;

 private:
  FolderLock(int fd, int folder_fd, std::filesystem::path folder)
      : fd_(fd), folder_fd_(folder_fd), folder_(std::move(folder)) {}
  int fd_;         // the lock file
  int folder_fd_;  // the folder, or -1 when it cannot be locked
  std::filesystem::path folder_;
};

}  // namespace vantrel
