// The in-memory list of the stations that have weather, and the search for the
// one closest to a position.
//
// Every completed load copies the stations of the SelectStations view into a
// StationList with their positions in decimal degrees, so that the tracking
// cycle, the keypad and the briefing can find the closest station many times
// without touching the database.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/frontend.h"
#include "weatherdb/sqlite.h"

namespace vantrel {

struct StationEntry {
  std::string ID;
  double Latitude = 0;   // decimal degrees, north positive
  double Longitude = 0;  // decimal degrees, east positive
  std::string Name;
  std::string StateCode;
  std::string Country;
};

struct StationList {
  std::vector<StationEntry> entries;  // in the view's row order
};

// "3338N" -> 33.6333...; "3338S" -> -33.6333... Only a capital S is south.
// Nothing when the degrees or minutes cannot be read.
std::optional<double> ParseLatitude(std::string_view text);
// "08426W" -> -84.4333...; only a capital W is west.
std::optional<double> ParseLongitude(std::string_view text);

// Reads SelectStations into a new list. The caller puts it in place only when
// it is complete, so a search made meanwhile still sees the previous list.
// Shows "Loading Weather." and passes a progress point once. A station whose
// position cannot be read is left out: it cannot be found by position.
// Throws DbError when the view cannot be read.
StationList BuildStationList(Database& db, Frontend& frontend);

// Planar distance in degrees between two positions. The longitude difference
// takes the shorter way round, so 179.9 E and 179.9 W are 0.2 apart.
double GridDistance(double latitude_a, double latitude_b, double longitude_a,
                    double longitude_b);

// The caption "ID - Name" of the station closest to the position, or an empty
// text when the list is empty or the closest station's ID has fewer than two
// characters. Of two equally distant stations the earlier one in the list
// wins. Shows "Weather Engine Active" when it found a station: with none
// there is no weather to apply, and the line keeps what says why.
std::string FindClosestStation(const StationList& list, double latitude,
                               double longitude, Frontend& frontend);

}  // namespace vantrel
