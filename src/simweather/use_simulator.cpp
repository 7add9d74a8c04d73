/*
 * Switches the program folder to another simulator by replacing its library and settings file.
 * UseSimulator accepts only a name that AvailableSimulators lists, lets Stage prepare each file,
 * and starts committing once both have passed. The staged list owns the pending replacements, so
 * an early return drops those not yet committed.
 */
#include "simweather/use_simulator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/file_replacement.h"
#include "core/simulator_settings.h"
#include "core/text_lines.h"
#include "simweather/tessmet.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

Error Reason(const fs::path& path, int error) {
  return Error(path.string() + ": " + std::strerror(error));
}

// Stages `source` for `target` unless the target holds it already.
Result<void> Stage(const fs::path& source, const fs::path& target,
                   std::vector<FileReplacement>& staged) {
  const Result<std::string> bytes = ReadWholeFile(source);
  if (!bytes.ok()) return Error(source.string() + ": " + bytes.error());
  struct stat source_info {};
  if (::stat(source.c_str(), &source_info) != 0) {
    return Reason(source, errno);
  }
  struct stat target_info {};
  // lstat describes a link itself, so a link at the target is refused below, whereas stat above
  // follows one at the source.
  if (::lstat(target.c_str(), &target_info) == 0) {
    if (!S_ISREG(target_info.st_mode)) {
      return Error(target.string() + ": not a plain file, left as it is");
    }
    const Result<std::string> held = ReadWholeFile(target);
    // Equal bytes stage nothing, so the target keeps its mode too. A target that cannot be read
    // counts as different and is replaced.
    if (held.ok() && held.value() == bytes.value()) return {};
  } else if (errno != ENOENT) {
    // Only a missing target may go on to be created; another error means its state is unknown.
    return Reason(target, errno);
  }
  ReplacementOptions options;
  // Keeps the permission, set-ID and sticky bits and drops the file type bits.
  options.new_file_mode = source_info.st_mode & 07777;
  Result<FileReplacement> file = FileReplacement::Open(target, options);
  if (!file.ok()) return Error(file.error());
  Result<void> written = file.value().Write(bytes.value());
  if (written.ok()) written = file.value().Sync();
  if (!written.ok()) return written;
  staged.push_back(std::move(file).value());
  return {};
}

}  // namespace

std::vector<std::string> AvailableSimulators(const fs::path& program_folder) {
  std::vector<std::string> names;
  // With an error code, a missing or unreadable folder gives an empty list instead of an
  // exception.
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(program_folder / kSimulatorsFolderName, error)) {
    if (entry.is_directory(error)) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

Result<void> UseSimulator(const fs::path& program_folder,
                          std::string_view name) {
  // Only a name from the list: a name is never made into a path of its own.
  const std::vector<std::string> known = AvailableSimulators(program_folder);
  if (std::find(known.begin(), known.end(), name) == known.end()) {
    std::string text = "no simulator \"" + std::string(name) + "\" in " +
                       (program_folder / kSimulatorsFolderName).string();
    if (!known.empty()) {
      text += " (there are:";
      for (const std::string& each : known) text += " " + each;
      text += ")";
    }
    return Error(text);
  }
  const fs::path from = program_folder / kSimulatorsFolderName / name;
  // Removed unless committed, when this function ends.
  std::vector<FileReplacement> staged;
  for (const char* file : {kTessmetFileName, kSimulatorSettingsFileName}) {
    if (Result<void> done = Stage(from / file, program_folder / file, staged);
        !done.ok()) {
      return done;
    }
  }
  // The list is empty when both files were already in place, and the switch then succeeds without
  // a change.
  for (FileReplacement& file : staged) {
    if (Result<void> done = file.Commit(); !done.ok()) return done;
  }
  return {};
}

}  // namespace vantrel
