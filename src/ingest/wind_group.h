// The surface wind group of a report (18010KT, VRB03KT, 24015G25KT,
// 27005MPS): direction, speed in knots, and whether it gusts.
#pragma once

#include <string_view>

#include "weatherdb/weather_row.h"

namespace vantrel {

// True for the group that carries the wind: it names a speed unit.
bool IsWindGroup(std::string_view group);

// Sets w0Dir, w0Spd and w0Gust from the wind group. A part that cannot be read
// leaves its member as it was. The gust speed itself is not kept.
void DecodeWind(std::string_view group, WeatherRow& row);

}  // namespace vantrel
