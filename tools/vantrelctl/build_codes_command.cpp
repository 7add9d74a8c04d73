// vantrelctl build-codes [FOLDER]: builds codes.bin from wpt.lst, in the
// program's folder unless another is given.

#include <iostream>

#include "commands.h"
#include "core/program_folder.h"
#include "weatherdb/code_table_builder.h"

namespace vantrel::ctl {

int RunBuildCodes(const std::filesystem::path& folder) {
  const CodeTableBuild build =
      BuildCodeTable(folder.empty() ? ProgramFolder() : folder);
  if (!build.table) return Fail(build.error);
  std::cout << "codes.bin: " << build.records << " records\n";
  return 0;
}

}  // namespace vantrel::ctl
