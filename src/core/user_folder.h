// The program folder of one user of an installed package: `vantrel` in the
// user's data folder, prepared from the installed files.
//
// The installed folder holds the executables and the data they start from;
// the user's folder gets a copy of every file of it except the programs and
// the marker (the station database, the code table, the settings templates,
// the sample, the simulator library and the simulators/ folder). The library
// goes along because it keeps its call log and reads the simulator's position
// in its own folder, and `vantrelctl use-simulator` replaces it there.
//
// A copy is the user's from then on. A record in the folder
// (`kInstalledCopiesFileName`) keeps the size, time and checksum of each
// installed file when it was copied, so that a later start tells a copy the
// user left alone, which follows an upgraded installed file, from one the user
// changed, which is kept. A file the user removed is copied again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

inline constexpr const char* kUserFolderName = "vantrel";
inline constexpr const char* kInstalledCopiesFileName = ".installed-copies";

// The programs of the installed folder, which stay where they are installed.
inline constexpr const char* kInstalledPrograms[] = {"Vantrel", "vantrelctl",
                                                     "voice", "fs98sim"};

// The user's program folder by the XDG base directory rules:
// $XDG_DATA_HOME/vantrel when XDG_DATA_HOME is an absolute path, otherwise
// HOME/.local/share/vantrel. Nothing when neither gives an absolute path.
// Either may be null (not set).
std::optional<std::filesystem::path> UserProgramFolder(
    const char* xdg_data_home, const char* home);

struct PrepareResult {
  std::string error;               // empty when the folder is ready
  std::vector<std::string> notes;  // what the user should hear of, one a line
};

// Makes `user` (and any missing folder above it, each with mode 0700) and
// brings into it the installed files it lacks or whose untouched copy is
// out of date. Each copy is written to a uniquely named scratch file beside
// its target and then put in place; a new file never replaces one that
// appeared meanwhile, and a file of the user's (changed, or a link) is never
// replaced. Fails, saying why, when `user` or a folder above it is not a
// folder (a file, a dangling link, a loop of links) or a file cannot be
// copied; the installed folder is only read.
PrepareResult PrepareUserFolder(const std::filesystem::path& installed,
                                const std::filesystem::path& user);

}  // namespace vantrel
