// vantrelctl build-codes [FOLDER]: builds codes.bin from wpt.lst, in the
// program's folder unless another is given.

#include <iostream>

#include "commands.h"
#include "core/program_folder.h"
#include "weatherdb/code_table_builder.h"

namespace vantrel::ctl {

int RunBuildCodes(Args args) {
  if (args.size() > 1) return Fail("usage: vantrelctl build-codes [FOLDER]");
  const std::filesystem::path folder =
      args.empty() ? ProgramFolder() : std::filesystem::path(args[0]);
  const CodeTableBuild build = BuildCodeTable(folder);
  if (!build.table) return Fail(build.error);
  std::cout << "codes.bin: " << build.records << " records\n";
  return 0;
}

}  // namespace vantrel::ctl
