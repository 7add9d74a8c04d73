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
  for (const char* yes :
       {"tolm.txt.aB3dE9", "tolm.txt.000000", "tolm.txt.ZZZZZZ"}) {
    EXPECT_TRUE(IsPartFileName(yes)) << yes;
  }
  for (const char* no :
       {"tolm.txt", "tolm.txt.", "tolm.txt.aB3dE", "tolm.txt.aB3dE9x",
        "tolm.txt.aB3-E9", "tolm.txt.aB3 E9", "Tolm.txt.aB3dE9",
        ".tolm.txt.aB3dE9", "tolm.txtXaB3dE9", "other.txt.aB3dE9"}) {
    EXPECT_FALSE(IsPartFileName(no)) << no;
  }
}

TEST(PartFileTest, IsMadeBesideItsDestinationForItsOwnerOnly) {
  testing::TestFolder folder;
  Result<PartFile> made = PartFile::Create(folder / "tolm.txt");
  ASSERT_TRUE(made.ok()) << made.error();
  std::optional<PartFile> part(std::move(made).value());
  EXPECT_EQ(part->path().parent_path(), folder.path());
  EXPECT_TRUE(IsPartFileName(part->path().filename().string()));
  EXPECT_EQ(fs::status(part->path()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(part->Write("text"));
  const Result<void> finished = part->Finish();
  ASSERT_TRUE(finished.ok()) << finished.error();
  EXPECT_EQ(ReadWholeFile(part->path()).value_or(""), "text");
  const fs::path path = part->path();
  part.reset();
  EXPECT_FALSE(fs::exists(path));
}

// Start-up removes part files only when no download of the folder runs: the
// part file of a running one is that download's.
TEST(PartFileTest, StartUpRemovesLeftPartFilesUnlessADownloadRuns) {
  testing::TestFolder folder;
  const fs::path left = folder / "tolm.txt.aB3dE9";
  std::ofstream(left) << "half a document";
  fs::permissions(left, fs::perms::owner_read | fs::perms::owner_write);
  {
    const Result<FolderLock> running = FolderLock::TryTake(folder.path());
    ASSERT_TRUE(running.ok());
    EXPECT_EQ(RemoveLeftPartFiles(folder.path()), std::nullopt);
    EXPECT_TRUE(fs::exists(left));
  }
  EXPECT_EQ(RemoveLeftPartFiles(folder.path()), 1);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(RemoveLeftPartFiles(folder.path()), 0);
}

}  // namespace
}  // namespace vantrel
