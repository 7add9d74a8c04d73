// The file `codes.bin`: the waypoint code table cell by cell, column by
// column, with no header and no count.
//
// Each cell is a 2-byte little-endian type tag followed by its value: tag 0 an
// empty cell with nothing after it, tag 4 a single float (4 bytes, IEEE 754,
// little-endian), tag 8 a text (a 2-byte little-endian byte count, then the
// bytes). The bytes are written and read one by one, so the file is the same
// on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "weatherdb/code_table.h"

namespace vantrel {

inline constexpr const char* kCodeTableFileName = "codes.bin";

inline constexpr uint16_t kEmptyCellTag = 0;
inline constexpr uint16_t kFloatCellTag = 4;
inline constexpr uint16_t kTextCellTag = 8;
// The longest text a cell can hold: its length is a 16-bit count.
inline constexpr size_t kMaxCellTextBytes = 0xFFFF;

// Appends the bytes of `cells`, in their order. A text longer than
// kMaxCellTextBytes is cut to that length.
void EncodeCells(std::span<const CodeCell> cells, std::string& out);

// Reads cells one after another into `cells` until all are read, the bytes
// end, or a cell cannot be read (an unknown tag, a value that runs past the
// end); returns how many were read. The cells not read are left as they were.
size_t DecodeCells(std::string_view bytes, std::span<CodeCell> cells);

// The bytes of the whole table. A text longer than kMaxCellTextBytes is cut
// to that length; the builder refuses such texts before they get here.
std::string EncodeCodeTable(const CodeTable& table);

// Reads the cells in file order until the bytes end or a cell cannot be read
// (an unknown tag, a value that runs past the end); that cell and every cell
// after it stay empty. Bytes after the last cell are not looked at.
CodeTable DecodeCodeTable(std::string_view bytes);

// The table of the file; a missing or unreadable file gives an empty table,
// like a start-up without a code table.
CodeTable LoadCodeTable(const std::filesystem::path& file);

struct CodeTableRead {
  CodeTable table;
  // Empty, or why the file there is not the whole table (it cannot be read,
  // or a cell cannot be read: the cells from there on are empty), naming
  // the file. A missing file is no problem: it is a start-up without codes.
  std::string problem;
};

// LoadCodeTable, saying what is wrong with a file that is there.
CodeTableRead ReadCodeTable(const std::filesystem::path& file);

}  // namespace vantrel
