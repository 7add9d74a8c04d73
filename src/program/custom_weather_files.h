// The optional override files temps.txt and winds.txt of the program's
// folder, read once at start-up into the values the weather application
// uses. Each file counts whole or not at all.
//
// The files are read as a Linux editor writes them as well: lines may end at
// LF as well as at CR LF or CR, and blanks around a number are no part of
// it. A file that is there but cannot be used is not passed over in silence:
// the reading says which file and why.
#pragma once

#include <filesystem>
#include <string>

#include "simweather/custom_weather.h"

namespace vantrel {

inline constexpr const char* kCustomTempsFileName = "temps.txt";
inline constexpr const char* kCustomWindsFileName = "winds.txt";

struct CustomWeatherFiles {
  // At least one file was there and nothing failed: the "Custom Weather"
  // notice names the overrides in use.
  bool show_notice = false;
  // Empty, or which file is not used and why, for a notice of its own:
  // "temps.txt is not used: line 3 is not a number ("high").".
  std::string problem;
};

// Reads temps.txt (six numbers: degrees and feet of temperature layers 1 to
// 3) and then winds.txt (seven numbers: the surface speed limit, then speed
// and direction of wind layers 1 to 3). A file with too few lines, a line
// that is not a number or does not fit, or a file that cannot be read (no
// regular file among them) leaves its group off; a failing temps.txt also
// leaves winds.txt unread.
CustomWeatherFiles ReadCustomWeather(const std::filesystem::path& folder,
                                     CustomWeather& custom);

// ReadCustomWeather without the problem: true when the notice is to be shown.
bool LoadCustomWeather(const std::filesystem::path& folder,
                       CustomWeather& custom);

}  // namespace vantrel
