// The weather database file `tolmdb.mdb`: the reference table Stations, the
// table Weather with one row per reporting station, and the view
// SelectStations of the stations that have weather.
#pragma once

#include <filesystem>

#include "weatherdb/sqlite.h"

namespace vantrel {

inline constexpr const char* kDatabaseFileName = "tolmdb.mdb";

// Creates the tables, indexes and view that do not exist yet. Existing data is
// left alone.
void CreateSchema(Database& db);

// Adds the columns of Weather that a database written by an earlier version
// lacks, empty in every stored row.
void AddMissingWeatherColumns(Database& db);

}  // namespace vantrel
