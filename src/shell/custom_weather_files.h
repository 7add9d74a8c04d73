// The optional override files temps.txt and winds.txt of the program's
// folder, read once at start-up into the values the weather application
// uses. Each file counts whole or not at all.
#pragma once

#include <filesystem>

#include "simweather/custom_weather.h"

namespace vantrel {

inline constexpr const char* kCustomTempsFileName = "temps.txt";
inline constexpr const char* kCustomWindsFileName = "winds.txt";

// Reads temps.txt (six numbers: degrees and feet of temperature layers 1 to
// 3) and then winds.txt (seven numbers: the surface speed limit, then speed
// and direction of wind layers 1 to 3). A file with too few lines, or a line
// that is not a number or does not fit, leaves its group off; a failing
// temps.txt also leaves winds.txt unread. Returns true when the notice is to
// be shown: at least one file was there and nothing failed.
bool LoadCustomWeather(const std::filesystem::path& folder,
                       CustomWeather& custom);

}  // namespace vantrel
