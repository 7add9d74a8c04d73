// The program's folder: where every file of the system is read and written
// (the database, the settings, the code table, the simulator library).
//
// A build folder run in place is its own program folder: the folder of the
// running executable. An installed package never writes into its installed
// files: its executables lie beside a marker file, and each user gets a
// program folder of their own in the user's data folder, prepared from the
// installed files on first start (core/user_folder.h). Both are found from
// the executable itself, never from the current directory, so an installed
// tree works wherever it lies (/usr, /opt, a scratch root).
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

// The file a package installs beside its executables to say that they are
// installed: its presence, and nothing else, makes a run an installed one.
inline constexpr const char* kInstalledMarkerFileName = "vantrel-installed";

// The folder of the running executable (links resolved).
std::filesystem::path ExecutableFolder();

// Whether the executables of `folder` are an installed package's: the marker
// is there as a regular file (or a link to one).
bool IsInstalledFolder(const std::filesystem::path& folder);

// Where this run's files live, and where its installed files were taken from
// (the same folder for a build folder run).
struct ProgramFolders {
  std::filesystem::path program;
  std::filesystem::path installed;
  bool is_installed = false;
};

// Finds the folders of this run, preparing the user's folder of an installed
// run. Throws std::runtime_error with a message for the user when the user's
// folder cannot be made or is not a folder.
ProgramFolders FindProgramFolders();

// The program folder of this run (FindProgramFolders().program), found and
// prepared once per process; throws as FindProgramFolders does.
std::filesystem::path ProgramFolder();

}  // namespace vantrel
