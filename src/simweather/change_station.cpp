/*
 * Loads a station's row and hands it to ApplyWeather, with database exceptions turned into error
 * results on the way.
 */
#include "simweather/change_station.h"

#include "weatherdb/sqlite.h"

namespace vantrel {

Result<StationWeather> ReadStationWeatherFile(
    std::string_view id, const std::filesystem::path& database_file) {
  // Covers both opening and reading, so a DbError from either becomes text; a failure
  // ReadStationWeather returns itself passes through unchanged.
  try {
    Database db(database_file, Database::Mode::kReadOnly);
    return ReadStationWeather(db, id);
  } catch (const DbError& error) {
    return Error(std::string("Weather not applied: the weather database "
                             "cannot be read (") +
                 error.what() + ")");
  }
}

Result<void> ChangeStation(std::string_view id,
                           const std::filesystem::path& database_file,
                           const ApplyLimits& limits, Tessmet& tessmet,
                           Frontend& frontend) {
  // The database is let go before the simulator is called.
  const Result<StationWeather> read = ReadStationWeatherFile(id, database_file);
  // Rewrapped because the two Result types differ; returning here means no simulator call is made.
  if (!read.ok()) return Error(read.error());
  return ApplyWeather(read.value().weather, read.value().cloud_types, limits,
                      tessmet, frontend);
}

}  // namespace vantrel
