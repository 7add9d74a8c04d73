/*
 * Pins down the byte format of codes.bin and what the reader does with damaged input. Cells are
 * written column by column, each with a two-byte tag, low byte first: 8 for a text, followed by a
 * two-byte length and its bytes, 4 for a four-byte float, and 0 for an empty cell. Reading stops
 * at the first cell that is cut off or has an unknown tag; the cells before it are kept and the
 * rest stay as they were, which in a fresh table means empty.
 */
#include "weatherdb/code_table_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/file_replacement.h"
#include "core/text_lines.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

constexpr size_t kCells = CodeTable::kRows * CodeTable::kColumns;

// Takes ints because values such as 0xC0 would be a narrowing error in a braced list of signed
// char.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Leaves nearly the whole table empty, but includes a stored 0.0, which must stay distinct from an
// empty cell.
CodeTable TwoRecords() {
  CodeTable table;
  table.At(0, 0) = std::string("AB");
  table.At(0, 1) = 1.5f;
  table.At(0, 2) = -84.25f;
  table.At(1, 0) = std::string("katl");
  table.At(1, 1) = 33.65f;
  table.At(1, 2) = 0.0f;
  return table;
}

// Two bytes of an empty cell, `count` times.
std::string EmptyCells(size_t count) { return std::string(2 * count, '\0'); }

TEST(CodeTableFileTest, TwoRecordsTakeTheExactLayout) {
  const std::string bytes = EncodeCodeTable(TwoRecords());
  constexpr size_t k = 2;
  // With 31069 rows, the code column takes 6 + 8 + 2 * 31067 = 62148 bytes and each number column
  // 12 + 62134 = 62146, so the file has 186440.
  const size_t column0 = (4 + 2) + (4 + 4) + 2 * (CodeTable::kRows - k);
  const size_t column12 = 6 * k + 2 * (CodeTable::kRows - k);
  ASSERT_EQ(bytes.size(), column0 + 2 * column12);

  const std::string expected =
      Bytes({0x08, 0x00, 0x02, 0x00, 'A', 'B'}) +
      Bytes({0x08, 0x00, 0x04, 0x00, 'k', 'a', 't', 'l'}) +
      EmptyCells(CodeTable::kRows - k) +
      Bytes({0x04, 0x00, 0x00, 0x00, 0xC0, 0x3F}) +  // 1.5
      Bytes({0x04, 0x00, 0x9A, 0x99, 0x06, 0x42}) +  // 33.65
      EmptyCells(CodeTable::kRows - k) +
      Bytes({0x04, 0x00, 0x00, 0x80, 0xA8, 0xC2}) +  // -84.25
      Bytes({0x04, 0x00, 0x00, 0x00, 0x00, 0x00}) +  // 0
      EmptyCells(CodeTable::kRows - k);
  // Compared inside EXPECT_TRUE so that a mismatch does not print both long strings.
  EXPECT_TRUE(bytes == expected);
}

TEST(CodeTableFileTest, ReadingGivesBackTheSameTable) {
  const CodeTable table = TwoRecords();
  const std::string bytes = EncodeCodeTable(table);
  const CodeTable read = DecodeCodeTable(bytes);
  EXPECT_TRUE(read == table);
  EXPECT_EQ(EncodeCodeTable(read), bytes);
}

TEST(CodeTableFileTest, AnEmptyTextAndTheLongestTextRoundTrip) {
  CodeTable table;
  // An empty text is written as a tag and a zero length, so it must come back as a text and not as
  // an empty cell.
  table.At(0, 0) = std::string();
  table.At(CodeTable::kRows - 1, 2) = std::string(kMaxCellTextBytes, 'x');
  table.At(5, 0) = std::string("\xC4\xD6", 2);  // bytes above 127 stay bytes
  EXPECT_TRUE(DecodeCodeTable(EncodeCodeTable(table)) == table);
}

TEST(CodeTableFileTest, BytesAfterTheLastCellAreNotRead) {
  const CodeTable table = TwoRecords();
  EXPECT_TRUE(DecodeCodeTable(EncodeCodeTable(table) + "junk") == table);
}

TEST(CodeTableFileTest, AMissingFileGivesAnEmptyTable) {
  EXPECT_TRUE(LoadCodeTable("/nonexistent/vantrel/codes.bin") == CodeTable());
}

// A short run of cells of every kind, encoded.
const std::vector<CodeCell> kSomeCells = {
    std::string("AB"), std::string(), CodeCell(),         1.5f,
    -84.25f,           CodeCell(),    std::string("KATL")};

// The cells take 6, 4, 2, 6, 6, 2 and 8 bytes, 34 in all. Cut at 9 bytes, for example, "AB" is
// whole but the empty text would need 10, so one cell is read.
TEST(DecodeCellsTest, EveryTruncationKeepsTheWholeCellsBeforeIt) {
  std::string bytes;
  EncodeCells(kSomeCells, bytes);
  for (size_t length = 0; length <= bytes.size(); ++length) {
    // A marker in every cell shows which cells the reader wrote.
    std::vector<CodeCell> cells(kSomeCells.size(), CodeCell(-1.0f));
    const size_t read =
        DecodeCells(std::string_view(bytes).substr(0, length), cells);
    std::string whole;
    size_t expected = 0;
    while (expected < kSomeCells.size()) {
      // Appends one cell at a time, so whole.size() is the offset at which that cell ends. The
      // first end beyond the cut stops the count.
      EncodeCells(std::span(&kSomeCells[expected], 1), whole);
      if (whole.size() > length) break;
      ++expected;
    }
    ASSERT_EQ(read, expected) << "length " << length;
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_TRUE(cells[i] == (i < read ? kSomeCells[i] : CodeCell(-1.0f)))
          << "length " << length << " cell " << i;
    }
  }
}

TEST(DecodeCellsTest, AnUnknownTagOrALengthPastTheEndStopsTheReading) {
  std::string bytes;
  EncodeCells(kSomeCells, bytes);
  const size_t third_cell = 6 + 4;  // after "AB" and the empty text
  // The values above 255 catch a reader that looks at one byte of the tag: 0x0100 has the low byte
  // of an empty cell, and 0x0400 is the float tag with its bytes swapped.
  for (int tag : {1, 2, 3, 5, 7, 9, 0x0100, 0x0400, 0xFFFF}) {
    std::string damaged = bytes;
    damaged[third_cell] = static_cast<char>(tag & 0xFF);
    damaged[third_cell + 1] = static_cast<char>(tag >> 8);
    std::vector<CodeCell> cells(kSomeCells.size());
    EXPECT_EQ(DecodeCells(damaged, cells), 2u) << "tag " << tag;
  }
  // The length of "AB" is 2 in the low byte, so a high byte of 0x01 makes it 258 where 30 bytes
  // remain. The text must be refused rather than shortened to what is there.
  for (int high_byte : {0x01, 0x80, 0xFF}) {
    std::string damaged = bytes;
    damaged[3] = static_cast<char>(high_byte);  // the length of "AB"
    std::vector<CodeCell> cells(kSomeCells.size());
    EXPECT_EQ(DecodeCells(damaged, cells), 0u) << "length byte " << high_byte;
    EXPECT_TRUE(cells[0] == CodeCell());
  }
}

// The cells of `read` in file order must match those of `full` up to
// `whole`, and be empty after.
void ExpectReadUpTo(const CodeTable& read, const CodeTable& full,
                    size_t whole) {
  const std::span<const CodeCell> got = read.CellsInFileOrder();
  const std::span<const CodeCell> want = full.CellsInFileOrder();
  for (size_t i = 0; i < got.size(); ++i) {
    const bool ok = i < whole ? got[i] == want[i]
                              : std::holds_alternative<std::monostate>(got[i]);
    if (!ok) {
      // Stops at the first mismatch, as one early slip could otherwise report tens of thousands of
      // cells.
      ADD_FAILURE() << "cell " << i << " of " << whole << " whole cells";
      return;
    }
  }
}

TEST(CodeTableFileTest, ATruncatedFileKeepsTheCellsBeforeTheCut) {
  const CodeTable full = TwoRecords();
  const std::string bytes = EncodeCodeTable(full);
  const size_t column0 = 6 + 8 + 2 * (CodeTable::kRows - 2);
  const size_t column1 = 12 + 2 * (CodeTable::kRows - 2);
  struct Cut {
    size_t length;
    size_t whole_cells;
  };
  // The cuts fall on either side of cell ends: "AB" ends at byte 6 and "katl" at 14, and the first
  // latitude takes the six bytes after column0. The last two cuts lie inside the first longitude
  // and inside the final empty cell.
  const std::vector<Cut> cuts = {
      {0, 0},
      {1, 0},
      {5, 0},
      {6, 1},
      {13, 1},
      {14, 2},
      {column0 - 1, CodeTable::kRows - 1},
      {column0, CodeTable::kRows},
      {column0 + 5, CodeTable::kRows},
      {column0 + 6, CodeTable::kRows + 1},
      {column0 + column1 + 3, 2 * CodeTable::kRows},
      {bytes.size() - 1, kCells - 1},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE("length " + std::to_string(cut.length));
    ExpectReadUpTo(
        DecodeCodeTable(std::string_view(bytes).substr(0, cut.length)), full,
        cut.whole_cells);
  }
}

TEST(CodeTableFileTest, ABadTagInTheFileEmptiesTheCellsFromThere) {
  const CodeTable full = TwoRecords();
  std::string bytes = EncodeCodeTable(full);
  const size_t column0 = 6 + 8 + 2 * (CodeTable::kRows - 2);
  // The first latitude takes bytes column0 to column0 + 5, so this is the low byte of the next
  // tag. The whole code column and one latitude remain.
  bytes[column0 + 6] = 9;  // the second latitude
  ExpectReadUpTo(DecodeCodeTable(bytes), full, CodeTable::kRows + 1);
  // A text whose length runs past the end of the file.
  const std::string past_end =
      EmptyCells(kCells - 1) + Bytes({0x08, 0x00, 0xFF, 0xFF, 'A'});
  EXPECT_TRUE(DecodeCodeTable(past_end) == CodeTable());
}

TEST(CodeTableFileTest, LoadReadsWhatTheFileHolds) {
  const testing::TestFolder scratch;
  const std::filesystem::path path = scratch / "codes.bin";
  ASSERT_TRUE(WriteFileReplacing(path, EncodeCodeTable(TwoRecords())).ok());
  EXPECT_TRUE(LoadCodeTable(path) == TwoRecords());
}

}  // namespace
}  // namespace vantrel
