// The two cloud layers of a report. A cloud group gives a cover word and a
// base; the cover in oktas is drawn at random within the word's range and the
// top of each layer at random above its base, so that the simulator gets
// varied but plausible clouds. Heights are above the station until the second
// pass of the load adds the station's elevation.
#pragma once

#include <string_view>

#include "core/random.h"
#include "weatherdb/weather_row.h"

namespace vantrel {

enum class CloudLayer { kFirst, kSecond };

// Sets the base and cover of one layer from a cloud group (FEW050, BKN020CB,
// VV002, SKC...). A group without a cover word sets nothing. Draws one value
// from `random` for FEW, SCT and BKN only.
void DecodeCloudLayer(std::string_view group, CloudLayer layer, WeatherRow& row,
                      RandomSource& random);

// Sets both tops once the walk is over (the second layer's first, one draw
// each) and keeps the first layer below the second.
void CompleteCloudTops(WeatherRow& row, RandomSource& random);

}  // namespace vantrel
