#include "download/part_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/text_lines.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

TEST(PartFileTest, NamesOfPartFiles) {
  for (const char* yes : {".tolm.txt.part-aB3dE9", ".tolm.txt.part-000000",
                          ".tolm.txt.part-ZZZZZZ"}) {
    EXPECT_TRUE(IsPartFileName(yes)) << yes;
  }
  // A user's copies of tolm.txt among them.
  for (const char* no :
       {"tolm.txt", "tolm.txt.aB3dE9", "tolm.txt.090923", "tolm.txt.backup",
        ".tolm.txt.part-", ".tolm.txt.part-aB3dE", ".tolm.txt.part-aB3dE9x",
        ".tolm.txt.part-aB3-E9", ".tolm.txt.part-aB3 E9",
        ".Tolm.txt.part-aB3dE9", ".tolm.txt.aB3dE9", "tolm.txt.part-aB3dE9",
        ".other.txt.part-aB3dE9"}) {
    EXPECT_FALSE(IsPartFileName(no)) << no;
  }
}

TEST(PartFileTest, IsMadeBesideItsDestinationForItsOwnerOnly) {
  testing::TestFolder folder;
  Result<PartFile> made = PartFile::Create(folder / "tolm.txt");
  ASSERT_TRUE(made.ok()) << made.error();
  // Held in an optional so that the test can destroy the part file at a chosen moment.
  std::optional<PartFile> part(std::move(made).value());
  EXPECT_EQ(part->path().parent_path(), folder.path());
  EXPECT_TRUE(IsPartFileName(part->path().filename().string()));
  EXPECT_EQ(fs::status(part->path()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(part->Write("text"));
  const Result<void> finished = part->Finish();
  ASSERT_TRUE(finished.ok()) << finished.error();
  EXPECT_EQ(ReadWholeFile(part->path()).value_or(""), "text");
  // Copied first, because the object is gone after the reset. Its destruction removes the file
  // even though Finish succeeded.
  const fs::path path = part->path();
  part.reset();
  EXPECT_FALSE(fs::exists(path));
}

// A part file made under the folder's lock is recorded there; one that a
// crash left is removed under the next lock, and one it never made stays,
// whatever its name.
TEST(PartFileTest, OnlyARecordedPartFileIsRemovedAsLeftBehind) {
  testing::TestFolder folder;
  const fs::path made_elsewhere = folder / ".tolm.txt.part-aB3dE9";
  std::ofstream(made_elsewhere) << "not ours";
  fs::path left;
  {
    const Result<FolderLock> held = FolderLock::TryTake(folder.path());
    ASSERT_TRUE(held.ok());
    Result<PartFile> made =
        PartFile::Create(folder / "tolm.txt", &held.value());
    ASSERT_TRUE(made.ok()) << made.error();
    left = made.value().path();
    // What a crash leaves: the file stays, its record too.
    fs::copy_file(left, folder / "copy");
  }
  fs::rename(folder / "copy", left);
  EXPECT_EQ(RemoveLeftPartFiles(folder.path()), 1);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(made_elsewhere));
  EXPECT_EQ(RemoveLeftPartFiles(folder.path()), 0) << "the record is gone";
}

// Start-up removes part files only when no download of the folder runs: the
// part file of a running one is that download's.
TEST(PartFileTest, StartUpRemovesLeftPartFilesUnlessADownloadRuns) {
  testing::TestFolder folder;
  const fs::path left = folder / ".tolm.txt.part-aB3dE9";
  std::ofstream(left) << "half a document";
  {
    const Result<FolderLock> running = FolderLock::TryTake(folder.path());
    ASSERT_TRUE(running.ok());
    ASSERT_TRUE(running.value().Record(left.filename().string()).ok());
    EXPECT_EQ(RemoveLeftPartFiles(folder.path()), std::nullopt);
    EXPECT_TRUE(fs::exists(left));
  }
  EXPECT_EQ(RemoveLeftPartFiles(folder.path()), 1);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(RemoveLeftPartFiles(folder.path()), 0);
}

}  // namespace
}  // namespace vantrel
