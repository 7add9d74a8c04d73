#include "core/text_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_folder.h"

namespace vantrel {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLinesTest, SystemFilesEndLinesAtCrOrCrLfOnly) {
  EXPECT_EQ(SplitLines("a\r\nb\rc", LineEnds::kCrOrCrLf),
            (Lines{"a", "b", "c"}));
  EXPECT_EQ(SplitLines("a\nb\r\n", LineEnds::kCrOrCrLf), (Lines{"a\nb"}))
      << "a lone LF stays inside the line";
  EXPECT_EQ(SplitLines("a\r\r\nb", LineEnds::kCrOrCrLf), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines("", LineEnds::kCrOrCrLf), Lines{});
}

TEST(SplitLinesTest, MetarFilesEndLinesAtAnyNewline) {
  EXPECT_EQ(SplitLines("a\nb\r\nc\rd", LineEnds::kAnyNewline),
            (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\nb\n", LineEnds::kAnyNewline),
            (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines("\n", LineEnds::kAnyNewline), (Lines{""}));
}

TEST(WriteFileReplacingTest, ReplacesWholeAndLeavesNoScratchFile) {
  const testing::TestFolder scratch;
  const std::filesystem::path& dir = scratch.path();
  const std::filesystem::path file = dir / "out.txt";

  ASSERT_TRUE(WriteFileReplacing(file, "first\r\n"));
  ASSERT_TRUE(WriteFileReplacing(file, "second"));
  EXPECT_EQ(ReadWholeFile(file), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);

  EXPECT_FALSE(WriteFileReplacing(dir / "missing" / "x.txt", "x"));
  std::string why;
  EXPECT_EQ(ReadWholeFile(dir / "missing.txt", &why), std::nullopt);
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_EQ(ReadWholeFile(dir, &why), std::nullopt) << "a folder is no file";
  EXPECT_EQ(why, "Is a directory");
}

}  // namespace
}  // namespace vantrel
