/*
 * Checks how the text of wpt.lst becomes a code table and how that table reaches codes.bin.
 * ParseWaypointList is tested on strings alone: it gives either a table with its record count, or
 * no table and an error that names the line. BuildCodeTable is tested on a scratch folder, where a
 * good list replaces codes.bin whole and a refused one leaves it as it was.
 */
#include "weatherdb/code_table_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file_replacement.h"
#include "core/text_lines.h"
#include "testing/numbered.h"
#include "testing/test_folder.h"
#include "weatherdb/code_table_file.h"

namespace vantrel {
namespace {

struct Record {
  std::string code;
  float latitude;
  float longitude;
};

// Compares the leading rows and then the row after them, which must be empty in every column, so a
// surplus record is caught too. That row has to exist, so the list must be shorter than the table.
// Numbers are compared exactly, as both sides are the same decimal rounded to a float.
void ExpectRecords(const CodeTableBuild& build,
                   const std::vector<Record>& records) {
  ASSERT_TRUE(build.table) << build.error;
  EXPECT_EQ(build.records, static_cast<int>(records.size()));
  const CodeTable& table = *build.table;
  for (size_t i = 0; i < records.size(); ++i) {
    const int row = static_cast<int>(i);
    EXPECT_EQ(table.Code(row), records[i].code) << "row " << row;
    EXPECT_EQ(table.Number(row, CodeTable::kLatitudeColumn),
              records[i].latitude);
    EXPECT_EQ(table.Number(row, CodeTable::kLongitudeColumn),
              records[i].longitude);
  }
  const int after = static_cast<int>(records.size());
  for (int column = 0; column < CodeTable::kColumns; ++column) {
    EXPECT_TRUE(
        std::holds_alternative<std::monostate>(table.At(after, column)));
  }
}

TEST(ParseWaypointListTest, ReadsItemsAsCommaSeparatedText) {
  // Spaces around an item are dropped, while quotes keep the comma inside "AB, C". A blank line
  // adds no record, a lone \r ends a line, the last record needs no line end, and small letters
  // stay small.
  ExpectRecords(ParseWaypointList("KATL,33.6367,-84.428101\r\n"
                                  "  \"AB, C\" ,  1.5 , -2\r\n"
                                  "atl,33.65,-84.42\n"
                                  "\r\n"
                                  "X,0,0\r"
                                  "LAST,.5,+7"),
                {{"KATL", 33.6367f, -84.428101f},
                 {"AB, C", 1.5f, -2.0f},
                 {"atl", 33.65f, -84.42f},
                 {"X", 0, 0},
                 {"LAST", 0.5f, 7}});
  ExpectRecords(ParseWaypointList(""), {});
  ExpectRecords(ParseWaypointList("\r\n\r\n"), {});
  // A line end ends an item as a comma does, so a record may span lines.
  ExpectRecords(ParseWaypointList("VOR\r\n10\r\n20\r\n"), {{"VOR", 10, 20}});
}

struct RefusedCase {
  std::string text;
  std::string error;
};

TEST(ParseWaypointListTest, RefusesWhatItCannotRead) {
  const std::vector<RefusedCase> cases = {
      {"KATL,33.6,-84.4\r\nKPDK,north,-84.3\r\n",
       "wpt.lst line 2: the latitude \"north\" is not a number"},
      {"KATL,33.6,\r\n", "wpt.lst line 1: the longitude \"\" is not a number"},
      {"KATL,33.6,84.4W\r\n",
       "wpt.lst line 1: the longitude \"84.4W\" is not a number"},
      {"KATL,1e3,5\r\n",
       "wpt.lst line 1: the latitude \"1e3\" is not a number"},
      // Line ends inside a quoted code count as lines, whatever their kind.
      {"\"A\rB\",1,2\r\"C\r\nD\",1,2\r\"E\nF\",1,2\rG,x,2",
       "wpt.lst line 7: the latitude \"x\" is not a number"},
      {"KATL,33.6,-84.4\r\nKPDK,33.9",
       "wpt.lst line 2: the file ends inside a record"},
      {"KATL,33.6,-84.4,KPDK\r\n",
       "wpt.lst line 1: the file ends inside a record"},
      // Beyond the range of a single float: stored, it would read as infinite.
      {"KATL,33.6,-" + std::string(40, '9') + "\r\n",
       "wpt.lst line 1: the longitude \"-" + std::string(40, '9') +
           "\" is out of range"},
      {std::string(70000, 'A') + ",1,2\r\n",
       "wpt.lst line 1: the code is longer than 65535 characters"},
  };
  for (const RefusedCase& c : cases) {
    const CodeTableBuild build = ParseWaypointList(c.text);
    EXPECT_FALSE(build.table);
    EXPECT_EQ(build.error, c.error);
  }
}

// One record to a line, so the record with index i stands on line i + 1.
std::string Records(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += testing::Numbered("W", i) + ",1,2\r\n";
  return text;
}

TEST(ParseWaypointListTest, FillsEveryRowButRefusesOneRecordMore) {
  const CodeTableBuild full = ParseWaypointList(Records(CodeTable::kRows));
  ASSERT_TRUE(full.table) << full.error;
  EXPECT_EQ(full.table->Code(CodeTable::kRows - 1), "W31068");
  const CodeTableBuild over = ParseWaypointList(Records(CodeTable::kRows + 1));
  EXPECT_FALSE(over.table);
  EXPECT_EQ(over.error,
            "wpt.lst line 31070: more than 31069 records; the code table has "
            "no room for them");
}

class BuildCodeTableTest : public ::testing::Test {
 protected:
  testing::TestFolder scratch_;
  // Initialised from scratch_, which therefore has to be declared first.
  const std::filesystem::path& folder_ = scratch_.path();
};

TEST_F(BuildCodeTableTest, WritesTheTableOfTheListToCodesBin) {
  ASSERT_TRUE(
      WriteFileReplacing(folder_ / "wpt.lst", "AB,1.5,-84.25\r\n").ok());
  // An older, longer file is replaced whole.
  ASSERT_TRUE(
      WriteFileReplacing(folder_ / "codes.bin", std::string(300000, '\x08'))
          .ok());
  const CodeTableBuild build = BuildCodeTable(folder_);
  ASSERT_TRUE(build.table) << build.error;
  EXPECT_EQ(build.records, 1);
  const Result<std::string> bytes = ReadWholeFile(folder_ / "codes.bin");
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  // One record encodes to 186426 bytes, fewer than the 300000 there before. Leftover bytes would
  // show in this comparison but not in the load below, since the decoder ignores what follows the
  // last cell.
  EXPECT_EQ(bytes.value(), EncodeCodeTable(*build.table));
  EXPECT_TRUE(LoadCodeTable(folder_ / "codes.bin") == *build.table);
  EXPECT_EQ(FindCode(*build.table, "AB"), 0);
}

TEST_F(BuildCodeTableTest, ARefusedListLeavesTheOldCodesBinAlone) {
  ASSERT_TRUE(WriteFileReplacing(folder_ / "codes.bin", "old").ok());
  CodeTableBuild missing = BuildCodeTable(folder_);
  EXPECT_FALSE(missing.table);
  EXPECT_EQ(missing.error,
            "no waypoint list " + (folder_ / "wpt.lst").string());

  // The first record is good and the second is not, so this also shows that a partly read list is
  // not written.
  ASSERT_TRUE(
      WriteFileReplacing(folder_ / "wpt.lst", "AB,1,2\r\nCD,x,2\r\n").ok());
  const CodeTableBuild refused = BuildCodeTable(folder_);
  EXPECT_FALSE(refused.table);
  EXPECT_EQ(refused.error,
            "wpt.lst line 2: the latitude \"x\" is not a number");
  // The fallback text differs from "old", so an unreadable file fails the check as well.
  EXPECT_EQ(ReadWholeFile(folder_ / "codes.bin").value_or("(unreadable)"),
            "old");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "codes.bin.part"));
}

}  // namespace
}  // namespace vantrel
