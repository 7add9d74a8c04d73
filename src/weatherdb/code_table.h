// The waypoint code table: a fixed table of codes (waypoints, navigation aids,
// airports without weather) and their positions, so that a briefing asked for
// a code that has no weather of its own can name the closest station that
// has. It is read once at start-up from `codes.bin` and lives for the whole
// run.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel {

// One cell: empty, a text or a single float.
using CodeCell = std::variant<std::monostate, std::string, float>;

class CodeTable {
 public:
  static constexpr int kRows = 31069;
  static constexpr int kColumns = 3;
  static constexpr int kCodeColumn = 0;
  static constexpr int kLatitudeColumn = 1;   // decimal degrees, north positive
  static constexpr int kLongitudeColumn = 2;  // decimal degrees, east positive

  // Every cell empty.
  CodeTable() : cells_(kRows * kColumns) {}

  // Row 0 to kRows - 1, column 0 to kColumns - 1.
  const CodeCell& At(int row, int column) const {
    return cells_[Index(row, column)];
  }
  CodeCell& At(int row, int column) { return cells_[Index(row, column)]; }

  // The text of column 0; an empty text when the cell holds no text.
  std::string_view Code(int row) const;
  // The float of a position column; nothing when the cell holds none.
  std::optional<float> Number(int row, int column) const;

  // Every cell, column by column: the order of the file.
  std::span<const CodeCell> CellsInFileOrder() const { return cells_; }
  std::span<CodeCell> CellsInFileOrder() { return cells_; }

  friend bool operator==(const CodeTable&, const CodeTable&) = default;

 private:
  // Column by column, the order of the file.
  static size_t Index(int row, int column) {
    return static_cast<size_t>(column) * kRows + static_cast<size_t>(row);
  }
  std::vector<CodeCell> cells_;
};

// The first row whose code, in capitals and cut to the length of `code`,
// equals `code` exactly; nothing when no row does. The given code is not put
// in capitals, so a code with a small letter never matches, and an empty code
// matches row 0. Every row is looked at, empty ones included.
std::optional<int> FindCode(const CodeTable& table, std::string_view code);

}  // namespace vantrel
