/*
 * Exercises the lock on a folder from two sides: takes made directly in the test process, and
 * takes made in a forked child that reports back through its exit status. Each test works in its
 * own temporary folder and holds the first lock in a local variable, so scope decides when it is
 * released. Refusals are told apart by kind: busy when another holder exists, input/output when
 * the lock file cannot be used.
 */
#include "core/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Whether a child process can take the folder's lock: the lock holds across
// processes, not only within one.
bool ChildTakes(const fs::path& folder) {
  const pid_t child = fork();
  if (child == 0) {
    const Result<FolderLock> lock = FolderLock::TryTake(folder);
    // Exit status 0 means taken, 1 busy, 2 any other error. _exit keeps the child from running the
    // exit handlers and flushing the output buffers it inherited from the test process.
    _exit(lock.ok() ? 0 : lock.kind() == ErrorKind::kBusy ? 1 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  // Without this check a status of 2 would also return false and pass for a refusal.
  EXPECT_NE(WEXITSTATUS(status), 2) << "the lock file failed";
  return WEXITSTATUS(status) == 0;
}

TEST(FolderLockTest, OneHolderAtATimeAcrossProcessesAndWithinOne) {
  testing::TestFolder folder;
  {
    const Result<FolderLock> first = FolderLock::TryTake(folder.path());
    ASSERT_TRUE(first.ok());
    const Result<FolderLock> second = FolderLock::TryTake(folder.path());
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.kind(), ErrorKind::kBusy);
    EXPECT_EQ(second.error(), kFolderBusyReason);
    EXPECT_FALSE(ChildTakes(folder.path()));
  }
  // The block's end has destroyed the first lock, so both takes now succeed.
  EXPECT_TRUE(ChildTakes(folder.path()));
  EXPECT_TRUE(FolderLock::TryTake(folder.path()).ok());
  EXPECT_TRUE(fs::is_regular_file(folder / kFolderLockFileName));
}

TEST(FolderLockTest, AMovedLockStaysHeld) {
  testing::TestFolder folder;
  std::optional<Result<FolderLock>> first = FolderLock::TryTake(folder.path());
  ASSERT_TRUE(first->ok());
  const FolderLock moved(std::move(*first).value());
  // Destroys the moved-from lock, which must not release what `moved` now holds.
  first.reset();
  EXPECT_FALSE(FolderLock::TryTake(folder.path()).ok());
}

// The user removes or replaces vantrel.lock while a download holds it: the
// next one is still refused, here and in another process.
TEST(FolderLockTest, ARemovedOrReplacedLockFileLetsNoSecondHolderIn) {
  testing::TestFolder folder;
  const Result<FolderLock> first = FolderLock::TryTake(folder.path());
  ASSERT_TRUE(first.ok());
  fs::remove(folder / kFolderLockFileName);
  EXPECT_EQ(FolderLock::TryTake(folder.path()).kind(), ErrorKind::kBusy);
  EXPECT_FALSE(ChildTakes(folder.path()));
  // The replacement is a new file, which a lock on the removed one alone would not cover.
  std::ofstream(folder / kFolderLockFileName) << "";
  EXPECT_EQ(FolderLock::TryTake(folder.path()).kind(), ErrorKind::kBusy);
  EXPECT_FALSE(ChildTakes(folder.path()));
}

TEST(FolderLockTest, ALockFileThatIsNoFileIsNotUsed) {
  testing::TestFolder folder;
  std::ofstream(folder / "elsewhere") << "";
  // The target exists, so the refusal is due to the link itself.
  fs::create_symlink(folder / "elsewhere", folder / kFolderLockFileName);
  const Result<FolderLock> link = FolderLock::TryTake(folder.path());
  EXPECT_FALSE(link.ok());
  EXPECT_EQ(link.kind(), ErrorKind::kInputOutput);
  EXPECT_NE(link.error().find("cannot lock the program folder"),
            std::string::npos)
      << link.error();

  testing::TestFolder other;
  fs::create_directory(other / kFolderLockFileName);
  EXPECT_EQ(FolderLock::TryTake(other.path()).kind(), ErrorKind::kInputOutput);
  EXPECT_EQ(FolderLock::TryTake(other / "no-such-folder").kind(),
            ErrorKind::kInputOutput);
}

}  // namespace
}  // namespace vantrel
