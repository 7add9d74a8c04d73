// The program's folder: the folder of the running executable, where every file
// of the system lives (the database, the settings, the code table, the
// simulator library). It is found from the executable itself, never from the
// current directory.
#pragma once

#include <filesystem>

namespace vantrel {

std::filesystem::path ProgramFolder();

}  // namespace vantrel
