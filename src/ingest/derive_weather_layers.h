// The second pass of a load: from what a METAR report says about the ground,
// derive what the simulator wants aloft.
//
// For every row of a load it draws cloud turbulence and deviation, flags cloud
// icing, builds a surface wind layer and three wind layers aloft that veer
// toward a westerly, three temperature layers, converts temperatures of
// Celsius stations to Fahrenheit and lifts every height from above the
// station to above sea level.
#pragma once

#include "core/frontend.h"
#include "core/random.h"
#include "ingest/load_counts.h"
#include "ingest/store_weather_row.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/weather_row.h"

namespace vantrel {

// What the second pass needs to know of a row's station.
struct StationFacts {
  double Altitude = 0;  // metres
  bool Celcius = true;  // temperatures arrive in Celsius
};

// Derives the layers of one row in place. Draws come from `random` in a fixed
// order, so a scripted source fixes every value.
void DeriveRowLayers(WeatherRow& row, const StationFacts& station,
                     RandomSource& random);

// The station facts of `id`: its first row in Stations. A station missing
// there stands at sea level and reports in Celsius, as every METAR does.
StationFacts FindStationFacts(Statement& find_station, const std::string& id);

// Runs the pass over the rows the first pass kept in `rows`, in the order
// they are stored, and has each row written once, complete; after each one it
// shows "Processing P percent complete." (P of LoadedCount) and passes a
// progress point. Returns false when no row was stored.
bool DeriveWeatherLayers(Database& db, WeatherRowWriter& rows,
                         RandomSource& random, LoadCounts& counts,
                         Frontend& frontend);

}  // namespace vantrel
