/*
 * Turns the waypoint code table into the bytes of its file and back. Writing visits each cell and
 * appends a tag and its value; reading takes a tag, then as many bytes as that tag calls for. With
 * no header or index in the bytes, a cell's place follows only from the cells before it, so
 * reading ends at the first one that fails. ReadCodeTable turns the number of cells read into a
 * message about the damage, and LoadCodeTable drops that message.
 */
#include "weatherdb/code_table_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#include "core/text_lines.h"

namespace vantrel {

namespace {

static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559,
              "cells hold IEEE 754 single floats");

// Low byte first: 0x0102 is written as 02 01.
void PutUint16(uint16_t value, std::string& out) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// Writes the bit pattern from its lowest byte up: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
void PutFloat(float value, std::string& out) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>((bits >> shift) & 0xFF));
  }
}

// The visitor for CodeCell, with one overload for each type a cell can hold; a new type in the
// variant needs one here and a tag in ReadCell.
struct CellWriter {
  std::string& out;

  void operator()(std::monostate) const { PutUint16(kEmptyCellTag, out); }
  void operator()(const std::string& text) const {
    // The count and the bytes must both use the cut length, or the reader would take leftover text
    // for the next tag. A text of 70000 bytes is written as 65535.
    const size_t length = std::min(text.size(), kMaxCellTextBytes);
    PutUint16(kTextCellTag, out);
    PutUint16(static_cast<uint16_t>(length), out);
    out.append(text, 0, length);
  }
  void operator()(float number) const {
    PutUint16(kFloatCellTag, out);
    PutFloat(number, out);
  }
};

// Hands out the bytes of the file in order and never past its end.
class ByteReader {
 public:
  // Keeps only a view, so the bytes must outlive the reader. A read that finds too few bytes left
  // consumes nothing.
  explicit ByteReader(std::string_view bytes) : rest_(bytes) {}

  std::optional<uint16_t> Uint16() {
    if (rest_.size() < 2) return std::nullopt;
    const uint16_t value = static_cast<uint16_t>(Byte(0) | (Byte(1) << 8));
    rest_.remove_prefix(2);
    return value;
  }

  std::optional<float> Float() {
    if (rest_.size() < 4) return std::nullopt;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits |= static_cast<uint32_t>(Byte(i)) << (8 * i);
    rest_.remove_prefix(4);
    return std::bit_cast<float>(bits);
  }

  std::optional<std::string> Text(size_t length) {
    if (rest_.size() < length) return std::nullopt;
    std::string text(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return text;
  }

 private:
  // Goes through unsigned char because a plain char may be signed: 0x80 would widen to 0xFFFFFF80
  // and spoil the higher bits when combined.
  uint32_t Byte(size_t i) const { return static_cast<unsigned char>(rest_[i]); }
  std::string_view rest_;
};

// Reads the next cell into `cell`; false, leaving it alone, when the cell
// cannot be read.
bool ReadCell(ByteReader& reader, CodeCell& cell) {
  const std::optional<uint16_t> tag = reader.Uint16();
  if (!tag) return false;
  switch (*tag) {
    case kEmptyCellTag:
      cell = std::monostate();
      return true;
    case kFloatCellTag: {
      const std::optional<float> number = reader.Float();
      if (!number) return false;
      cell = *number;
      return true;
    }
    case kTextCellTag: {
      const std::optional<uint16_t> length = reader.Uint16();
      if (!length) return false;
      std::optional<std::string> text = reader.Text(*length);
      if (!text) return false;
      cell = std::move(*text);
      return true;
    }
    // The length of an unknown cell cannot be told, so the start of the next one cannot be found
    // either.
    default:
      return false;
  }
}

}  // namespace

void EncodeCells(std::span<const CodeCell> cells, std::string& out) {
  const CellWriter writer{out};
  for (const CodeCell& cell : cells) std::visit(writer, cell);
}

// The count returned is also the index of the first cell not read.
size_t DecodeCells(std::string_view bytes, std::span<CodeCell> cells) {
  ByteReader reader(bytes);
  size_t read = 0;
  for (CodeCell& cell : cells) {
    if (!ReadCell(reader, cell)) break;
    ++read;
  }
  return read;
}

std::string EncodeCodeTable(const CodeTable& table) {
  std::string out;
  // Each cell takes at least its 2-byte tag, so this is the least size, 186414 bytes; texts and
  // floats make the string grow beyond it.
  out.reserve(2 * CodeTable::kRows * CodeTable::kColumns);
  EncodeCells(table.CellsInFileOrder(), out);
  return out;
}

CodeTable DecodeCodeTable(std::string_view bytes) {
  CodeTable table;
  DecodeCells(bytes, table.CellsInFileOrder());
  return table;
}

CodeTable LoadCodeTable(const std::filesystem::path& file) {
  return ReadCodeTable(file).table;
}

CodeTableRead ReadCodeTable(const std::filesystem::path& file) {
  CodeTableRead read;
  std::error_code error;
  // The link itself is looked at, not its target, so a link that leads nowhere counts as a file
  // that is there and goes on to be read.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
    return read;
  }
  const Result<std::string> bytes = ReadWholeFile(file);
  if (!bytes.ok()) {
    read.problem = "cannot read " + file.string() + ": " + bytes.error() +
                   "; waypoint codes are not found";
    return read;
  }
  const std::span<CodeCell> cells = read.table.CellsInFileOrder();
  const size_t taken = DecodeCells(bytes.value(), cells);
  // The message counts cells from 1: with 99 cells taken it names cell 100 of 93207, which is row
  // 99 of the code column.
  if (taken < cells.size()) {
    read.problem = file.string() + " is damaged: cell " +
                   std::to_string(taken + 1) + " of " +
                   std::to_string(cells.size()) +
                   " cannot be read; the waypoint codes from there on are "
                   "not found";
  }
  return read;
}

}  // namespace vantrel
