// Building the waypoint code table from its text source `wpt.lst`: records of
// three comma-separated items (the code, the latitude and the longitude in
// decimal degrees), one record after another, rows filled from row 0 on.
//
// Items are read as comma-separated text: a comma or a line end (CR, LF or
// CR LF) ends an item, blanks before an item are skipped, and an item may be
// put between double quotes. Blank lines between records are skipped.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "weatherdb/code_table.h"

namespace vantrel {

inline constexpr const char* kWaypointListFileName = "wpt.lst";

struct CodeTableBuild {
  std::optional<CodeTable> table;  // nothing when the source was refused
  int records = 0;
  std::string error;  // why, when there is no table
};

// The table of a wpt.lst text. Refused, with an error naming the line: a
// latitude or longitude that is not a number or too large for a single float,
// a text that ends inside a record, a code longer than a cell can hold, more
// records than the table has rows.
CodeTableBuild ParseWaypointList(std::string_view text);

// Reads `wpt.lst` in `folder` and writes the table to `codes.bin` there,
// beside the old file first and then renamed over it, so a refused or failed
// build leaves the old codes.bin as it was.
CodeTableBuild BuildCodeTable(const std::filesystem::path& folder);

}  // namespace vantrel
