// Reading one station's Weather row into what the simulator is sent: the
// fields rounded into whole numbers where the simulator takes them, the
// simulator's precipitation level and the cloud type codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "simweather/sim_weather.h"
#include "weatherdb/sqlite.h"

namespace vantrel {

struct StationWeather {
  SimWeather weather;
  CloudTypes cloud_types;

  bool operator==(const StationWeather&) const = default;
};

// The row whose ID equals `id`, or why there is no weather to apply. A
// missing row, or a needed field that is empty or does not fit its whole
// number, fails and gives no weather:
// sending a made-up value would be worse than keeping the old weather. An
// empty Thunder is allowed and counts as neither yes nor no. Throws DbError
// when the database cannot be read.
Result<StationWeather> ReadStationWeather(Database& db, std::string_view id);

// The simulator's precipitation level 0 to 5 for a stored code 0 to 9; any
// other value is passed on as it is.
double SimPrecipLevel(double stored_precip);

// Layer 1 is a thunderstorm whenever the station reports thunder, a cloud
// when it does not and its base is below 20001 feet, and nothing else; an
// unknown Thunder gives nothing. Layer 2 is a cloud below 20001 feet.
CloudTypes DeriveCloudTypes(std::optional<bool> thunder, int32_t cl1Base,
                            int32_t cl2Base);

}  // namespace vantrel
