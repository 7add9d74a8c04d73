/*
 * Decides where the program keeps its files. A marker file beside the executable tells an
 * installed copy, which gets a prepared folder of the user's, from one that works in its own
 * folder. The choice is made at the first request and kept for the process, so later changes to
 * the environment do not move it.
 */
#include "core/program_folder.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/user_folder.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// HOME, or the home folder of the user's account when HOME is not usable.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::path(home).is_absolute()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    // The entry's strings live in the local buffer; returning a std::string copies the path before
    // the buffer goes.
    return found->pw_dir;
  }
  return {};
}

}  // namespace

fs::path ExecutableFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::current_path();
  return exe.parent_path();
}

bool IsInstalledFolder(const fs::path& folder) {
  std::error_code error;
  // With the error argument a failed lookup gives false instead of throwing, so the folder counts
  // as not installed.
  return fs::is_regular_file(folder / kInstalledMarkerFileName, error);
}

ProgramFolders FindProgramFolders() {
  const fs::path executable = ExecutableFolder();
  if (!IsInstalledFolder(executable)) return {executable, executable, false};
  const std::string home = HomeFolder();
  const std::optional<fs::path> user = UserProgramFolder(
      std::getenv("XDG_DATA_HOME"), home.empty() ? nullptr : home.c_str());
  if (!user) {
    throw std::runtime_error(
        "No folder for your files: neither XDG_DATA_HOME nor HOME names an "
        "absolute path");
  }
  const PrepareResult prepared = PrepareUserFolder(executable, *user);
  // Notes are printed before the error is checked, so they still appear when preparation fails.
  for (const std::string& note : prepared.notes) std::cerr << note << "\n";
  if (!prepared.error.empty()) throw std::runtime_error(prepared.error);
  return {*user, executable, true};
}

fs::path ProgramFolder() {
  // Found once; a failure is thrown again at the next call.
  static const ProgramFolders folders = FindProgramFolders();
  return folders.program;
}

}  // namespace vantrel
