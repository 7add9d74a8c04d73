// The temperature group (22/10, M05/M10) and the pressure group (A2992 in
// hundredths of an inch of mercury, Q1013 in hectopascals) of a report. The
// dew point is not kept.
#pragma once

#include <string_view>

#include "weatherdb/weather_row.h"

namespace vantrel {

// Sets t0Deg from the two digits at the start of the group ("M" for minus).
void DecodeTemperature(std::string_view group, WeatherRow& row);

// Sets Pressure in hectopascals; a group that begins with neither "A" nor "Q"
// sets nothing.
void DecodePressure(std::string_view group, WeatherRow& row);

}  // namespace vantrel
