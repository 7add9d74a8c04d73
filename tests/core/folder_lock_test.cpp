/*
 * Checks that a folder's lock admits one holder at a time, whether the second attempt comes from
 * the same process or from a forked child. The lock lasts as long as the FolderLock object that
 * holds it, so the tests' scopes and resets decide when the folder is free again. A refusal's busy
 * flag tells a lock that is held from a lock file that cannot be used.
 */
#include "core/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Whether a child process can take the folder's lock: the lock holds across
// processes, not only within one.
bool ChildTakes(const fs::path& folder) {
  const pid_t child = fork();
  if (child == 0) {
    FolderLockRefusal refusal;
    const bool taken = FolderLock::TryTake(folder, &refusal).has_value();
    // _exit skips the exit handlers inherited from the test program. The exit code carries the
    // answer: 0 taken, 1 busy, 2 any other failure.
    _exit(taken ? 0 : refusal.busy ? 1 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the lock file failed";
  return WEXITSTATUS(status) == 0;
}

TEST(FolderLockTest, OneHolderAtATimeAcrossProcessesAndWithinOne) {
  testing::TestFolder folder;
  {
    const std::optional<FolderLock> first = FolderLock::TryTake(folder.path());
    ASSERT_TRUE(first);
    FolderLockRefusal refusal;
    EXPECT_FALSE(FolderLock::TryTake(folder.path(), &refusal));
    EXPECT_TRUE(refusal.busy);
    EXPECT_EQ(refusal.reason, kFolderBusyReason);
    EXPECT_FALSE(ChildTakes(folder.path()));
  }
  EXPECT_TRUE(ChildTakes(folder.path()));
  EXPECT_TRUE(FolderLock::TryTake(folder.path()));
  // The file outlasts its holders, so its mere presence does not mean that the folder is locked.
  EXPECT_TRUE(fs::is_regular_file(folder / kFolderLockFileName));
}

TEST(FolderLockTest, AMovedLockStaysHeld) {
  testing::TestFolder folder;
  std::optional<FolderLock> first = FolderLock::TryTake(folder.path());
  ASSERT_TRUE(first);
  const FolderLock moved(std::move(*first));
  // Destroying the moved-from object must not release the lock that `moved` now holds.
  first.reset();
  EXPECT_FALSE(FolderLock::TryTake(folder.path()));
}

TEST(FolderLockTest, ALockFileThatIsNoFileIsNotUsed) {
  testing::TestFolder folder;
  std::ofstream(folder / "elsewhere") << "";
  fs::create_symlink(folder / "elsewhere", folder / kFolderLockFileName);
  FolderLockRefusal refusal;
  EXPECT_FALSE(FolderLock::TryTake(folder.path(), &refusal));
  EXPECT_FALSE(refusal.busy);
  EXPECT_NE(refusal.reason.find("cannot lock the program folder"),
            std::string::npos)
      << refusal.reason;

  testing::TestFolder other;
  fs::create_directory(other / kFolderLockFileName);
  EXPECT_FALSE(FolderLock::TryTake(other.path(), &refusal));
  EXPECT_FALSE(refusal.busy);
  EXPECT_FALSE(FolderLock::TryTake(other / "no-such-folder", &refusal));
  EXPECT_FALSE(refusal.busy);
}

}  // namespace
}  // namespace vantrel
