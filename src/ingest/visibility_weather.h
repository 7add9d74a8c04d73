// Visibility and present weather of a report: the visibility group in statute
// miles, fractions or metres, CAVOK, and the precipitation code, thunder and
// visibility-varies flags of the present-weather groups.
#pragma once

#include <string_view>

#include "ingest/report_groups.h"
#include "weatherdb/weather_row.h"

namespace vantrel {

enum class VisibilityOutcome {
  kDone,   // decoded, or nothing to decode here
  kCavok,  // the group is CAVOK: the walk goes on with the temperature
};

// Decodes the group at the cursor as visibility. A whole number of miles
// followed by a fraction group (1 1/2SM) moves the cursor onto the fraction.
VisibilityOutcome DecodeVisibility(GroupCursor& cursor, WeatherRow& row);

// Folds one present-weather group (-RA, +TSRA, BR, HZ...) into VisibVary,
// Thunder and Precip.
void DecodePresentWeather(std::string_view group, WeatherRow& row);

// The last touch on Visibility once the walk is over: ten miles or more
// become "unlimited" by adding ten.
void CompleteVisibility(WeatherRow& row);

}  // namespace vantrel
