// Fuzz target for the builder of codes.bin from wpt.lst. The input is the
// text of wpt.lst in a scratch folder of this process. A built table is
// written whole and reads back the same; a refused one leaves the codes.bin
// of the build before it as it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_lines.h"
#include "fuzz_support.h"
#include "weatherdb/code_table.h"
#include "weatherdb/code_table_builder.h"
#include "weatherdb/code_table_file.h"

namespace {

using vantrel::fuzzing::Check;

std::string ReadOrNothing(const std::filesystem::path& path) {
  return vantrel::ReadWholeFile(path).value_or("(none)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vantrel::fuzzing::ScratchFolder folder("code_table_builder");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vantrel::fuzzing::WriteFile(folder.path() / vantrel::kWaypointListFileName,
                              text);
  const std::filesystem::path codes =
      folder.path() / vantrel::kCodeTableFileName;
  const std::string before = ReadOrNothing(codes);

  const vantrel::CodeTableBuild build = vantrel::BuildCodeTable(folder.path());
  Check(build.records >= 0 && build.records <= vantrel::CodeTable::kRows);
  if (!build.table) {
    Check(!build.error.empty());
    Check(ReadOrNothing(codes) == before);
    return 0;
  }
  const std::string written = ReadOrNothing(codes);
  Check(written == vantrel::EncodeCodeTable(*build.table));
  Check(vantrel::EncodeCodeTable(vantrel::LoadCodeTable(codes)) == written);
  const vantrel::CodeTableBuild parsed = vantrel::ParseWaypointList(text);
  Check(parsed.table.has_value() && parsed.records == build.records);
  return 0;
}
