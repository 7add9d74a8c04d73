// Switching the simulator to the weather of a newly chosen station: its stored
// Weather row replaces whatever was applied before, at once and in full.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "simweather/apply_weather.h"
#include "simweather/station_weather.h"
#include "simweather/tessmet.h"

namespace vantrel {

// The station's stored weather, read from the database file (opened for this
// call only, never written), or the text to show when there is none to
// apply.
Result<StationWeather> ReadStationWeatherFile(
    std::string_view id, const std::filesystem::path& database_file);

// Reads the station's row (ReadStationWeatherFile) and applies it. Fails with
// the text to show when the weather was not applied, and the simulator keeps
// the weather it had.
Result<void> ChangeStation(std::string_view id,
                           const std::filesystem::path& database_file,
                           const ApplyLimits& limits, Tessmet& tessmet,
                           Frontend& frontend);

}  // namespace vantrel
