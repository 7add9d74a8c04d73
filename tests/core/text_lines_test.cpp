/*
 * Checks the text file layer: splitting text into lines under two line-end rules, reading
 * hand-edited settings lines, reading a file or pipe piece by piece, refusing what is no regular
 * file, and replacing a file whole. SplitLines is tested on literal text first and then serves as
 * the yardstick for FileLineReader, which must give the same lines from the same bytes whatever
 * the buffer size. The refusal test puts the same paths through the three ways to open a file and
 * expects one wording from them.
 */
#include "core/text_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/file_replacement.h"
#include "testing/fifo_guard.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLinesTest, SystemFilesEndLinesAtCrOrCrLfOnly) {
  EXPECT_EQ(SplitLines("a\r\nb\rc", LineEnds::kCrOrCrLf),
            (Lines{"a", "b", "c"}));
  EXPECT_EQ(SplitLines("a\nb\r\n", LineEnds::kCrOrCrLf), (Lines{"a\nb"}))
      << "a lone LF stays inside the line";
  // The first CR ends "a"; the second belongs to the CR LF and ends an empty line, so two line
  // ends stand between a and b.
  EXPECT_EQ(SplitLines("a\r\r\nb", LineEnds::kCrOrCrLf), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines("", LineEnds::kCrOrCrLf), Lines{});
}

TEST(SplitLinesTest, MetarFilesEndLinesAtAnyNewline) {
  EXPECT_EQ(SplitLines("a\nb\r\nc\rd", LineEnds::kAnyNewline),
            (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\nb\n", LineEnds::kAnyNewline),
            (Lines{"a", "", "b"}));
  // A terminator ends a line and does not begin another: one LF is one empty line, while empty
  // text has no lines.
  EXPECT_EQ(SplitLines("\n", LineEnds::kAnyNewline), (Lines{""}));
}

TEST(SplitLinesTest, LongLinesEndAtTheirOwnTerminator) {
  const std::string x(700, 'x');
  const std::string y(256, 'y');
  const std::string text = x + "\r" + y + "\n" + x + "\r\n" + y + "\rz";
  EXPECT_EQ(SplitLines(text, LineEnds::kAnyNewline), (Lines{x, y, x, y, "z"}));
  // The LF after the first y ends nothing here, so y, LF and the second x form one line of 957
  // characters, and four lines come out instead of five.
  EXPECT_EQ(SplitLines(text, LineEnds::kCrOrCrLf),
            (Lines{x, y + "\n" + x, y, "z"}));
}

TEST(SplitLinesTest, FindsATerminatorAtAnyPlaceInALine) {
  // Lines of every length around the sixteen bytes looked at in one step.
  for (size_t length = 0; length <= 40; ++length) {
    const std::string x(length, 'x');
    for (const char* terminator : {"\n", "\r", "\r\n"}) {
      EXPECT_EQ(SplitLines(x + terminator + "y", LineEnds::kAnyNewline),
                (Lines{x, "y"}))
          << length << " characters before "
          << (terminator[0] == '\n' ? "LF" : "CR");
    }
    // The LF must be passed over and the search must go on to the CR behind it, wherever in a step
    // the two fall.
    EXPECT_EQ(SplitLines(x + "\ny\r", LineEnds::kCrOrCrLf), (Lines{x + "\ny"}));
  }
}

struct SettingsLinesCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

// The lines of a settings file a user may edit, whatever wrote it: each line
// as the user means it, numbered as an editor numbers it.
TEST(SettingsLineReaderTest, ReadsFilesAsAnyEditorWritesThem) {
  // The mark stands in a literal of its own because a hex escape takes in the hex digits that
  // follow: "\xBF50" would be read as one escape, not as a byte and the text 50.
  const SettingsLinesCase cases[] = {
      {"LF", "4\n1\n30\n", {"4", "1", "30"}},
      {"CR LF", "4\r\n1\r\n30\r\n", {"4", "1", "30"}},
      {"CR", "4\r1\r30\r", {"4", "1", "30"}},
      {"mixed", "4\n1\r\n30\r15\n", {"4", "1", "30", "15"}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "50\n60\n",
       {"50", "60"}},
      {"mark only at the start",
       "50\n\xEF\xBB\xBF"
       "60",
       {"50",
        "\xEF\xBB\xBF"
        "60"}},
      {"blanks", " 4\t\n\t1 \r\n  30  ", {"4", "1", "30"}},
      {"blanks inside stay", "UOM = M \n", {"UOM = M"}},
      {"empty last line", "4\n1\n\n", {"4", "1", ""}},
      {"no terminator at the end", "4\n1", {"4", "1"}},
      {"blank lines", "\n \n\r\n", {"", "", ""}},
      {"empty", "", {}},
      {"mark and nothing else", "\xEF\xBB\xBF", {}},
  };
  for (const SettingsLinesCase& c : cases) {
    SettingsLineReader reader(c.text);
    std::vector<std::string> lines;
    // An empty line is still a value, so blank lines do not end the loop; just an empty optional
    // does.
    while (const std::optional<std::string_view> line = reader.Next()) {
      lines.emplace_back(*line);
      // Numbers start at 1, and blank lines count, so the number equals the lines given so far.
      EXPECT_EQ(reader.number(), static_cast<int>(lines.size())) << c.name;
    }
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

// Every line FileLineReader gives, or "<error>" when it stops on a failed
// read.
std::vector<std::string> ReadFileLines(
    const std::filesystem::path& file, LineEnds ends, size_t buffer_size,
    FileKinds kinds = FileKinds::kRegularFile) {
  Result<FileLineReader> opened =
      FileLineReader::Open(file, ends, buffer_size, kinds);
  if (!opened.ok()) return {"<cannot open>"};
  FileLineReader& reader = opened.value();
  std::vector<std::string> lines;
  while (const std::optional<std::string_view> line = reader.Next()) {
    // Copied into a string of its own, so the list does not depend on what the view points to.
    lines.emplace_back(*line);
  }
  // Next gives an empty optional at the end of the file and on a failed read alike; error() tells
  // them apart. The extra entry makes a comparison with the expected lines fail.
  if (!reader.error().empty()) lines.emplace_back("<error>");
  return lines;
}

TEST(FileLineReaderTest, GivesTheSameLinesAsTheWholeTextAtAnyBufferSize) {
  const testing::TestFolder scratch;
  const std::filesystem::path file = scratch.path() / "metar.txt";
  // Longer than the small buffers, so a line must be put together from many reads, yet well within
  // the largest.
  const std::string long_line(700, 'f');
  // A CR LF split over two reads must still end one line, not two.
  const std::vector<std::string> texts = {
      "",
      "\n",
      "\r",
      "\r\n",
      "a",
      "a\r",
      "a\nb\r\nc\rd",
      "a\r\r\nb\n\n",
      "KATL 161152Z 27005KT\r\nEGLL 161150Z 24010KT\r\n",
      "x\r\n" + long_line + "\r" + long_line + "\n\r\n" + long_line,
  };
  for (const std::string& text : texts) {
    ASSERT_TRUE(WriteFileReplacing(file, text).ok());
    for (const LineEnds ends : {LineEnds::kAnyNewline, LineEnds::kCrOrCrLf}) {
      std::vector<std::string> expected;
      for (const std::string_view line : SplitLines(text, ends)) {
        expected.emplace_back(line);
      }
      // With a buffer of 1 the CR and the LF of a pair arrive in separate reads. A CR as the last
      // byte, as in "a\r", must end its line though nothing follows it.
      for (const size_t buffer_size : {1, 2, 3, 5, 64, 65536}) {
        EXPECT_EQ(ReadFileLines(file, ends, buffer_size), expected)
            << "text " << ::testing::PrintToString(text) << ", buffer "
            << buffer_size;
      }
    }
  }
}

TEST(FileLineReaderTest, ReadsAPipeThatGivesALongLineInSmallPieces) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string long_line(200000, 'x');
  const std::string text = long_line + "\r\nKATL\r";
  // The text is larger than a pipe usually holds on Linux, so writing it before reading would
  // block for good. Hence the second thread.
  std::thread writer([&] {
    for (size_t at = 0; at < text.size(); at += 100) {
      // substr stops at the end of the text: 200007 bytes make 2000 pieces of 100 and a last one
      // of 7, which holds both line ends.
      const std::string_view piece = std::string_view(text).substr(at, 100);
      ASSERT_EQ(::write(ends[1], piece.data(), piece.size()),
                static_cast<ssize_t>(piece.size()));
    }
    ::close(ends[1]);
  });
  // The path under /proc/self/fd opens the pipe's read end by name. The reader sees the end of the
  // file once the writer has closed its end.
  EXPECT_EQ(
      ReadFileLines("/proc/self/fd/" + std::to_string(ends[0]),
                    LineEnds::kAnyNewline, 64, FileKinds::kRegularFileOrPipe),
      (std::vector<std::string>{long_line, "KATL"}));
  // Join before closing the read end: a write to a pipe that nobody can read raises SIGPIPE.
  writer.join();
  ::close(ends[0]);
}

TEST(FileLineReaderTest, SaysWhyAFileCannotBeRead) {
  const testing::TestFolder scratch;
  const Result<FileLineReader> missing = FileLineReader::Open(
      scratch.path() / "missing.txt", LineEnds::kAnyNewline);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");

  // Linux opens a folder for reading without an error, so the reason has to come from a look at
  // what was opened.
  const Result<FileLineReader> folder =
      FileLineReader::Open(scratch.path(), LineEnds::kAnyNewline);
  EXPECT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "it is a folder, not a file");

  // Files under /proc give their size as 0 and still have lines.
  EXPECT_EQ(ReadFileLines("/proc/self/status", LineEnds::kAnyNewline, 64)
                .at(0)
                .substr(0, 5),
            "Name:");
}

// Every reader of the user's files opens them here: what is no regular file
// is refused at once, with what it is, and a named pipe without a writer
// never holds the reader.
TEST(OpenForReadingTest, RefusesWhatIsNoFileWithoutWaiting) {
  const testing::TestFolder scratch;
  const std::filesystem::path pipe = scratch / "cv98.par";
  // The test makes no pipe itself; the guard puts one at this path, and it must live until the
  // last check on the pipe.
  testing::FifoGuard guard(pipe);
  struct Refusal {
    std::filesystem::path path;
    const char* why;
  };
  // /dev/zero has no end, so reading it whole would not finish; it must be refused by kind, before
  // a read.
  for (const Refusal& refusal :
       {Refusal{pipe, "it is a named pipe, not a file"},
        Refusal{"/dev/null", "it is a device, not a file"},
        Refusal{"/dev/zero", "it is a device, not a file"},
        Refusal{scratch.path(), "it is a folder, not a file"},
        Refusal{scratch / "missing", "No such file or directory"}}) {
    const Result<int> fd =
        OpenForReading(refusal.path, FileKinds::kRegularFile);
    EXPECT_FALSE(fd.ok());
    EXPECT_EQ(fd.error(), refusal.why) << refusal.path;
    const Result<std::string> text = ReadWholeFile(refusal.path);
    EXPECT_FALSE(text.ok());
    EXPECT_EQ(text.error(), refusal.why) << refusal.path;
    const Result<FileLineReader> reader =
        FileLineReader::Open(refusal.path, LineEnds::kCrOrCrLf);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.error(), refusal.why) << refusal.path;
  }
  // A command-line reader that takes pipes finds this one empty: nobody
  // writes to it.
  EXPECT_EQ(ReadFileLines(pipe, LineEnds::kAnyNewline, 64,
                          FileKinds::kRegularFileOrPipe),
            std::vector<std::string>{});
  // A plain open of a named pipe for reading waits for a writer. The guard reports whether it had
  // to free such a reader.
  EXPECT_FALSE(guard.released()) << "a reader waited on the pipe";
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(WriteFileReplacingTest, ReplacesWholeAndLeavesNoScratchFile) {
  const testing::TestFolder scratch;
  const std::filesystem::path& dir = scratch.path();
  const std::filesystem::path file = dir / "out.txt";

  ASSERT_TRUE(WriteFileReplacing(file, "first\r\n").ok());
  // The second text is one byte shorter than the first (6 against 7), so writing over the old
  // bytes without cutting the file would leave a stray LF.
  ASSERT_TRUE(WriteFileReplacing(file, "second").ok());
  EXPECT_EQ(ReadWholeFile(file).value_or("(unreadable)"), "second");
  // One entry in the folder: the file itself, with no scratch file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);

  // A missing parent folder is an error; it is not created on the way.
  EXPECT_FALSE(WriteFileReplacing(dir / "missing" / "x.txt", "x").ok());
  const Result<std::string> missing = ReadWholeFile(dir / "missing.txt");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
  const Result<std::string> folder = ReadWholeFile(dir);
  EXPECT_FALSE(folder.ok()) << "a folder is no file";
  EXPECT_EQ(folder.error(), "it is a folder, not a file");
}

TEST(ReadWholeFileTest, ReadsEveryByteWhateverTheFileSays) {
  const testing::TestFolder scratch;
  std::string bytes;
  // 7 and 256 share no factor, so any 256 bytes in a row hold each value once, NUL, CR and LF
  // among them.
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
  const std::filesystem::path file = scratch.path() / "big.bin";
  ASSERT_TRUE(WriteFileReplacing(file, bytes).ok());
  EXPECT_EQ(ReadWholeFile(file).value_or("(unreadable)"), bytes);
  ASSERT_TRUE(WriteFileReplacing(file, "").ok());
  EXPECT_EQ(ReadWholeFile(file).value_or("(unreadable)"), "");
  // Files under /proc give their size as 0 and still have text.
  const Result<std::string> status = ReadWholeFile("/proc/self/status");
  ASSERT_TRUE(status.ok());
  EXPECT_NE(status.value().find("\nPid:"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
