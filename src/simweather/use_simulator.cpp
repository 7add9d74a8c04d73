#include "simweather/use_simulator.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/simulator_settings.h"
#include "core/text_lines.h"
#include "simweather/tessmet.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// A copy of `source` waiting beside `target` to be renamed over it.
struct StagedFile {
  fs::path scratch;  // empty when the target needs no change
  fs::path target;
};

std::string Reason(const fs::path& path, int error) {
  return path.string() + ": " + std::strerror(error);
}

void Discard(std::vector<StagedFile>& staged) {
  for (const StagedFile& file : staged) {
    if (!file.scratch.empty()) ::unlink(file.scratch.c_str());
  }
}

// Stages `source` for `target`; the reason when it cannot.
std::optional<std::string> Stage(const fs::path& source, const fs::path& target,
                                 std::vector<StagedFile>& staged) {
  std::string why;
  const std::optional<std::string> bytes = ReadWholeFile(source, &why);
  if (!bytes) return source.string() + ": " + why;
  struct stat source_info {};
  if (::stat(source.c_str(), &source_info) != 0) {
    return Reason(source, errno);
  }
  mode_t mode = source_info.st_mode & 07777;
  struct stat target_info {};
  if (::lstat(target.c_str(), &target_info) == 0) {
    if (!S_ISREG(target_info.st_mode)) {
      return target.string() + ": not a plain file, left as it is";
    }
    if (ReadWholeFile(target) == bytes) {
      staged.push_back({{}, target});
      return std::nullopt;
    }
    mode = target_info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Reason(target, errno);
  }
  std::string pattern =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"))
          .string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Reason(target.parent_path(), errno);
  const bool written =
      WriteAll(fd, *bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!written) {
    ::unlink(pattern.c_str());
    return Reason(target, error);
  }
  staged.push_back({pattern, target});
  return std::nullopt;
}

}  // namespace

std::vector<std::string> AvailableSimulators(const fs::path& program_folder) {
  std::vector<std::string> names;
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

std::optional<std::string> UseSimulator(const fs::path& program_folder,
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
    return text;
  }
  const fs::path from = program_folder / kSimulatorsFolderName / name;
  std::vector<StagedFile> staged;
  for (const char* file : {kTessmetFileName, kSimulatorSettingsFileName}) {
    if (std::optional<std::string> error =
            Stage(from / file, program_folder / file, staged)) {
      Discard(staged);
      return error;
    }
  }
  for (size_t i = 0; i < staged.size(); ++i) {
    const StagedFile& file = staged[i];
    if (file.scratch.empty()) continue;
    if (::rename(file.scratch.c_str(), file.target.c_str()) != 0) {
      const int error = errno;
      std::vector<StagedFile> rest(staged.begin() + static_cast<long>(i),
                                   staged.end());
      Discard(rest);
      return Reason(file.target, error);
    }
  }
  return std::nullopt;
}

}  // namespace vantrel
