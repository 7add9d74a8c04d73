// Switching the program folder from one simulator to another: each simulator
// has a folder of its own under `simulators/` holding its Tessmet library and
// the library's settings file, and the switch puts both into the program
// folder in place of the ones there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vantrel {

inline constexpr const char* kSimulatorsFolderName = "simulators";

// The simulators the folder can switch to, sorted by name.
std::vector<std::string> AvailableSimulators(
    const std::filesystem::path& program_folder);

// Puts the named simulator's library and settings file into the program
// folder. Each file is written beside its target under a unique name and
// renamed over it, keeping the replaced file's mode; a target that already
// holds the same bytes is left alone, and a target that is a link or not a
// plain file is refused. Both copies are made before either is renamed, so a
// file that cannot be read or written leaves the folder as it was.
Result<void> UseSimulator(const std::filesystem::path& program_folder,
                          std::string_view name);

}  // namespace vantrel
