#include <array>

#include "commands.h"

namespace vantrel::ctl {

// Each command lives in its own file and is listed here.

namespace {
constexpr std::array<Command, 3> kCommands{{
    {"load", "FILE [--yes] | --last [--yes]",
     "load a METAR file into the weather database, or reuse the last weather",
     RunLoad},
    {"closest", "LAT LON",
     "the station with weather closest to a position (decimal degrees)",
     RunClosest},
    {"build-stations", "[--out PATH]",
     "build tolmdb.mdb's stations from weather-util-data and airport data",
     RunBuildStations},
}};
}  // namespace

std::span<const Command> AllCommands() { return kCommands; }

}  // namespace vantrel::ctl
