// The subcommands of vantrelctl, the headless companion of the desktop
// program. The command line (command_line.cpp) reads and checks each
// command's arguments into the values below; each command returns the exit
// status of the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "weatherdb/station_import.h"

namespace vantrel::ctl {

// Reads the command line and runs the command it names.
int RunCommandLine(int argc, char** argv);

// Prints "vantrelctl: " and the message to standard error; returns the exit
// status for a usage or input error.
int Fail(std::string_view message);

// A file named on the command line, quoted for a message. A relative name is
// taken from the current folder, and shown with it, so that a file looked
// for in the wrong folder says where it was looked for.
std::string Shown(const std::filesystem::path& file);

// An empty path stands for the program folder's own file.
struct DecodeArgs {
  std::filesystem::path file;
  std::optional<uint64_t> seed;
  bool count_only = false;
};

struct LoadArgs {
  std::filesystem::path file;  // empty with `last`
  bool last = false;
  bool yes = false;
};

struct ClosestArgs {
  double latitude = 0;
  double longitude = 0;
};

// The installed packages' station data.
StationSources DefaultStationSources();

struct BuildStationsArgs {
  std::filesystem::path out;
  StationSources sources = DefaultStationSources();
};

struct CoverageArgs {
  std::filesystem::path file;
  std::filesystem::path database;
};

struct BuildWptArgs {
  std::filesystem::path airports_json;
  std::filesystem::path weather_util;
  std::filesystem::path output;
};

// The commands, one file each.
int RunDecode(const DecodeArgs& args);
int RunLoad(const LoadArgs& args);
int RunClosest(const ClosestArgs& args);
int RunBuildStations(const BuildStationsArgs& args);
int RunCoverage(const CoverageArgs& args);
int RunBrief(const std::string& id);
int RunBuildWpt(const BuildWptArgs& args);
int RunBuildCodes(const std::filesystem::path& folder);
int RunApply(const std::string& id);
int RunUseSimulator(const std::string& name);
int RunDownload(const std::string& url);

}  // namespace vantrel::ctl
