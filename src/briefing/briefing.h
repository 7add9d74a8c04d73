// The plain-language weather briefing of one station for the ticker strip,
// in the units of the host product's settings. A code without weather of its
// own is looked up in the waypoint code table and briefed with the closest
// station that has weather.
//
// Each call opens the weather database itself and lets it go before it
// returns; a briefing changes nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "core/host_settings.h"
#include "weatherdb/code_table.h"
#include "weatherdb/station_list.h"

namespace vantrel {

inline constexpr const char* kStationNotFound =
    "ICAO Weather Station Not Found.";

// What a briefing reads besides the database: the code table and the station
// list of the running program, its settings, and the Frontend on which the
// closest-station search shows its status.
struct BriefingSources {
  std::filesystem::path database;  // the tolmdb.mdb of the program's folder
  const CodeTable& codes;
  const StationList& stations;
  const HostSettings& settings;
  Frontend& frontend;
};

// The station's elevation in whole feet (its Altitude in metres times 3.281,
// rounded down); 0 when the Stations table has no such ID or its Altitude is
// empty. Throws DbError when the database cannot be read.
double StationElevation(const std::filesystem::path& database,
                        std::string_view id);

// The briefing of `id`, or kStationNotFound when it has no weather, matches
// no code, or no station with weather is found near the code. Throws DbError
// when the database cannot be read.
std::string BuildBriefing(std::string_view id, const BriefingSources& sources);

}  // namespace vantrel
