#include <array>

#include "commands.h"

namespace vantrel::ctl {

// Each command lives in its own file and is listed here.

namespace {
constexpr std::array kCommands{
    Command{"decode", "FILE [--seed N] [--count]",
            "print each report of a METAR file as decoded, one JSON object a "
            "line (--count: only how many)",
            RunDecode},
    Command{"load", "FILE [--yes] | --last [--yes]",
            "load a METAR file into the weather database, or reuse the last "
            "weather",
            RunLoad},
    Command{"closest", "LAT LON",
            "the station with weather closest to a position (decimal degrees)",
            RunClosest},
    Command{"build-stations", "[--out PATH]",
            "build tolmdb.mdb's stations from weather-util-data and airport "
            "data",
            RunBuildStations},
};
}  // namespace

std::span<const Command> AllCommands() { return kCommands; }

}  // namespace vantrel::ctl
