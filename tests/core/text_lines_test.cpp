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

TEST(SplitLinesTest, LongLinesEndAtTheirOwnTerminator) {
  const std::string x(700, 'x');
  const std::string y(256, 'y');
  const std::string text = x + "\r" + y + "\n" + x + "\r\n" + y + "\rz";
  EXPECT_EQ(SplitLines(text, LineEnds::kAnyNewline), (Lines{x, y, x, y, "z"}));
  EXPECT_EQ(SplitLines(text, LineEnds::kCrOrCrLf),
            (Lines{x, y + "\n" + x, y, "z"}));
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

TEST(ReadWholeFileTest, ReadsEveryByteWhateverTheFileSays) {
  const testing::TestFolder scratch;
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
  const std::filesystem::path file = scratch.path() / "big.bin";
  ASSERT_TRUE(WriteFileReplacing(file, bytes));
  EXPECT_EQ(ReadWholeFile(file), bytes);
  ASSERT_TRUE(WriteFileReplacing(file, ""));
  EXPECT_EQ(ReadWholeFile(file), "");
  // Files under /proc give their size as 0 and still have text.
  const std::optional<std::string> status = ReadWholeFile("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_NE(status->find("\nPid:"), std::string::npos);
}

TEST(FileTextTest, GivesTheWholeFileMappedOrRead) {
  const testing::TestFolder scratch;
  const std::filesystem::path file = scratch.path() / "metar.txt";
  ASSERT_TRUE(WriteFileReplacing(file, "KATL 161152Z\nEGLL 161150Z"));
  std::optional<FileText> text = FileText::Open(file);
  ASSERT_TRUE(text);
  const FileText moved = *std::move(text);
  EXPECT_EQ(moved.text(), "KATL 161152Z\nEGLL 161150Z");

  ASSERT_TRUE(WriteFileReplacing(file, ""));
  ASSERT_TRUE(FileText::Open(file));
  EXPECT_EQ(FileText::Open(file)->text(), "");
  const std::optional<FileText> status = FileText::Open("/proc/self/status");
  ASSERT_TRUE(status) << "cannot be mapped, so it is read";
  EXPECT_NE(status->text().find("\nPid:"), std::string_view::npos);

  std::string why;
  EXPECT_FALSE(FileText::Open(scratch.path() / "missing.txt", &why));
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_FALSE(FileText::Open(scratch.path(), &why));
  EXPECT_EQ(why, "Is a directory");
}

}  // namespace
}  // namespace vantrel
