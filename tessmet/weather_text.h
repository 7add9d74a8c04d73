// The weather calls recorded by the stand-in Tessmet, in words for the
// stand-in simulator's window: one row per layer, in a fixed order.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "call_log.h"

namespace vantrel::standin {

// Every row the window shows, top to bottom.
inline constexpr std::array<const char*, 11> kWeatherRows{
    "Temperatures",  "Pressure",      "Visibility",   "Cloud layer 1",
    "Cloud layer 2", "Surface wind",  "Wind layer 1", "Wind layer 2",
    "Wind layer 3",  "Precipitation", "Last call"};

struct WeatherRowText {
  std::string row;  // one of kWeatherRows
  std::string text;
};

// The rows one call sets; nothing for a call that is not a known update with
// its full set of arguments.
std::vector<WeatherRowText> DescribeCall(const LoggedCall& call);

}  // namespace vantrel::standin
