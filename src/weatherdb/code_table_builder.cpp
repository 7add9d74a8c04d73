/*
 * Turns the text of a waypoint list into a CodeTable and, given a folder, stores the result as the
 * binary table file. BuildCodeTable reads the source and hands the text to ParseWaypointList,
 * which moves one ItemReader through it and lets ReadRecord take three items for the next row. The
 * reader's position and line count carry over from record to record, so AtNextRecord has to run
 * before each one: an end of text found there is a normal finish, while one found inside
 * ReadRecord is an error. A refusal travels back as a build without a table, and then nothing is
 * written.
 */
#include "weatherdb/code_table_builder.h"

#include <array>
#include <cmath>
#include <system_error>

#include "core/file_replacement.h"
#include "core/numbers.h"
#include "core/text_lines.h"
#include "weatherdb/code_table_file.h"

namespace vantrel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Reads the items of comma-separated text one by one, counting lines.
class ItemReader {
 public:
  // Keeps only a view, so the text must outlive the reader.
  explicit ItemReader(std::string_view text) : text_(text) {}

  // Skips blank lines and blanks; false at the end of the text.
  bool AtNextRecord() {
    while (pos_ < text_.size() &&
           (IsBlank(text_[pos_]) || IsLineEnd(text_[pos_]))) {
      SkipOne();
    }
    return pos_ < text_.size();
  }

  // The next item, or nothing when the text has ended.
  std::optional<std::string> Next() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    // A comma as the very last character opens no further item: "ABC,12.5," yields two items and
    // then nothing, while the same text with a line end after it yields an empty third item.
    if (pos_ >= text_.size()) return std::nullopt;
    std::string item = text_[pos_] == '"' ? Quoted() : Unquoted();
    SkipToDelimiter();
    return item;
  }

  int line() const { return line_; }

 private:
  std::string Quoted() {
    ++pos_;
    // Without a closing quote the item runs to the end of the text.
    const size_t end = text_.find('"', pos_);
    const size_t stop = end == std::string_view::npos ? text_.size() : end;
    std::string item;
    for (; pos_ < stop; ++pos_) {
      // Commas and line ends between quotes belong to the item, so they are copied, but the lines
      // still have to be counted for later error messages.
      if (StartsLineEnd(pos_)) ++line_;
      item.push_back(text_[pos_]);
    }
    if (pos_ < text_.size()) ++pos_;  // the closing quote
    return item;
  }

  std::string Unquoted() {
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' &&
           !IsLineEnd(text_[pos_])) {
      ++pos_;
    }
    // Blanks before the delimiter are dropped and those inside the item stay: "NEW YORK  ," gives
    // "NEW YORK".
    size_t end = pos_;
    while (end > start && IsBlank(text_[end - 1])) --end;
    return std::string(text_.substr(start, end - start));
  }

  // Whatever follows a quoted item up to the delimiter is not part of it; the
  // delimiter itself is used up.
  void SkipToDelimiter() {
    while (pos_ < text_.size() && text_[pos_] != ',' &&
           !IsLineEnd(text_[pos_])) {
      ++pos_;
    }
    if (pos_ < text_.size()) SkipOne();
  }

  // True at a CR, and at an LF that does not end a CR LF.
  bool StartsLineEnd(size_t pos) const {
    // Quoted moves one character at a time, so CR LF is counted at its CR and the LF looks back to
    // avoid counting it twice.
    return text_[pos] == '\r' ||
           (text_[pos] == '\n' && (pos == 0 || text_[pos - 1] != '\r'));
  }

  // One character, or CR LF as one line end.
  void SkipOne() {
    const char c = text_[pos_++];
    if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    if (IsLineEnd(c)) ++line_;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

std::string OnLine(int line) { return "wpt.lst line " + std::to_string(line); }

// Reads one record into `row`, or fails with why it cannot.
Result<void> ReadRecord(ItemReader& items, CodeTable& table, int row) {
  // Taken before any item is read, so an error names the line the record starts on, even when its
  // items are spread over several lines.
  const int line = items.line();
  std::array<std::string, 3> fields;
  for (std::string& field : fields) {
    std::optional<std::string> item = items.Next();
    if (!item) return Error(OnLine(line) + ": the file ends inside a record");
    field = std::move(*item);
  }
  // The encoder would cut a longer code to this length without a word, so it is refused here.
  if (fields[0].size() > kMaxCellTextBytes) {
    return Error(OnLine(line) + ": the code is longer than " +
                 std::to_string(kMaxCellTextBytes) + " characters");
  }
  constexpr std::array<const char*, 2> kNames = {"latitude", "longitude"};
  std::array<float, 2> position{};
  for (size_t i = 0; i < position.size(); ++i) {
    const std::optional<double> value = ReadNumber(fields[i + 1]);
    if (!value) {
      return Error(OnLine(line) + ": the " + kNames[i] + " \"" + fields[i + 1] +
                   "\" is not a number");
    }
    position[i] = static_cast<float>(*value);
    // Tested after the narrowing, because a value such as 1e39 is finite as a double but beyond
    // the largest float, about 3.4e38.
    if (!std::isfinite(position[i])) {
      return Error(OnLine(line) + ": the " + kNames[i] + " \"" + fields[i + 1] +
                   "\" is out of range");
    }
  }
  // The row is filled only once all three items have passed, so a failed record leaves its row
  // empty.
  table.At(row, CodeTable::kCodeColumn) = std::move(fields[0]);
  table.At(row, CodeTable::kLatitudeColumn) = position[0];
  table.At(row, CodeTable::kLongitudeColumn) = position[1];
  return {};
}

CodeTableBuild Refused(std::string error) {
  CodeTableBuild build;
  build.error = std::move(error);
  return build;
}

}  // namespace

CodeTableBuild ParseWaypointList(std::string_view text) {
  CodeTable table;
  ItemReader items(text);
  int records = 0;
  while (items.AtNextRecord()) {
    // Tested once another record is known to follow: exactly kRows records are accepted, even with
    // blank lines after them, and `records` stays a valid row index below.
    if (records == CodeTable::kRows) {
      return Refused(OnLine(items.line()) + ": more than " +
                     std::to_string(CodeTable::kRows) +
                     " records; the code table has no room for them");
    }
    if (const Result<void> read = ReadRecord(items, table, records);
        !read.ok()) {
      return Refused(read.error());
    }
    ++records;
  }
  CodeTableBuild build;
  build.table = std::move(table);
  build.records = records;
  return build;
}

CodeTableBuild BuildCodeTable(const std::filesystem::path& folder) {
  const std::filesystem::path source = folder / kWaypointListFileName;
  // With an error code the check does not throw; a path that cannot be examined counts as no
  // waypoint list.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(source, ignored)) {
    return Refused("no waypoint list " + source.string());
  }
  const Result<std::string> text = ReadWholeFile(source);
  if (!text.ok()) return Refused("cannot read " + source.string());
  CodeTableBuild build = ParseWaypointList(text.value());
  if (!build.table) return build;
  const std::filesystem::path target = folder / kCodeTableFileName;
  if (!WriteFileReplacing(target, EncodeCodeTable(*build.table)).ok()) {
    return Refused("cannot write " + target.string());
  }
  return build;
}

}  // namespace vantrel
