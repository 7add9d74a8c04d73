// Fuzz target for the reader of codes.bin. Whatever the bytes, the table keeps
// its fixed size, and the cells read are exactly the bytes at the start of the
// file: writing them again gives those bytes back, so no cell was read from
// beyond the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "weatherdb/code_table.h"
#include "weatherdb/code_table_file.h"

using vantrel::CodeTable;
using vantrel::fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CodeTable table = vantrel::DecodeCodeTable(bytes);
  const std::span<const vantrel::CodeCell> cells = table.CellsInFileOrder();
  Check(cells.size() ==
        static_cast<size_t>(CodeTable::kRows) * CodeTable::kColumns);

  // A cell takes two bytes at least, so these cells are never all read and
  // their reading stops where the table's does.
  std::vector<vantrel::CodeCell> by_cells(size / 2 + 1);
  const size_t read = vantrel::DecodeCells(bytes, by_cells);
  Check(read < by_cells.size() && read <= cells.size());
  std::string again;
  vantrel::EncodeCells(cells.first(read), again);
  Check(again.size() <= bytes.size());
  Check(std::string_view(again) == bytes.substr(0, again.size()));
  std::string again_by_cells;
  vantrel::EncodeCells(std::span(by_cells).first(read), again_by_cells);
  Check(again_by_cells == again);
  for (const vantrel::CodeCell& cell : cells.subspan(read)) {
    Check(std::holds_alternative<std::monostate>(cell));
  }

  // A briefing looks codes up in the table it was given.
  if (const auto row = vantrel::FindCode(table, bytes.substr(0, 4))) {
    Check(*row >= 0 && *row < CodeTable::kRows);
  }
  return 0;
}
