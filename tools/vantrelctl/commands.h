// The subcommands of vantrelctl, the headless companion of the desktop
// program. The command line (command_line.cpp) reads and checks each
// command's arguments and passes them on; each command returns the exit
// status of the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/host_settings.h"
#include "weatherdb/station_import.h"

namespace vantrel::ctl {

// Prints "vantrelctl: " and the message to standard error; returns the exit
// status of a command that failed (1; a command line that cannot be read
// ends with 2).
int Fail(std::string_view message);

// The program folder's host settings, each key that is missing or cannot be
// used told on standard error; nothing, after telling why, when the file
// cannot be used at all.
std::optional<HostSettings> ReadHostSettingsTelling(
    const std::filesystem::path& folder);

// A file named on the command line, quoted for a message. A relative name is
// taken from the current folder, and shown with it, so that a file looked
// for in the wrong folder says where it was looked for.
std::string Shown(const std::filesystem::path& file);

// The installed packages' station data.
StationSources DefaultStationSources();

// The commands, one file each. An empty path stands for the program folder's
// own file.
int RunDecode(const std::filesystem::path& file, std::optional<uint64_t> seed,
              bool count_only);
int RunLoad(const std::filesystem::path& file, bool last, bool yes,
            std::optional<uint64_t> seed);
int RunClosest(double latitude, double longitude);
int RunBuildStations(const std::filesystem::path& out,
                     const StationSources& sources);
int RunCoverage(const std::filesystem::path& file,
                const std::filesystem::path& database);
int RunBrief(const std::string& id);
int RunBuildWpt(const std::filesystem::path& airports_json,
                const std::filesystem::path& weather_util,
                const std::filesystem::path& output);
int RunBuildCodes(const std::filesystem::path& folder);
int RunApply(const std::string& id);
int RunUseSimulator(const std::string& name);
int RunDownload(const std::string& url, bool verbose);

}  // namespace vantrel::ctl
