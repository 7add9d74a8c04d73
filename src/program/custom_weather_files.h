// The optional override files temps.txt and winds.txt of the program's
// folder, read once at start-up into the values the weather application
// uses. Each file counts whole or not at all, and on its own: a file that
// cannot be used leaves the other one in use.
//
// The files are read as any editor writes them (SettingsLineReader). A file
// that is there but cannot be used is not passed over in silence: the
// reading says which file, which line and why.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "simweather/custom_weather.h"

namespace vantrel {

inline constexpr const char* kCustomTempsFileName = "temps.txt";
inline constexpr const char* kCustomWindsFileName = "winds.txt";

struct CustomWeatherFiles {
  // At least one file is in use: the "Custom Weather" notice names the
  // overrides in use.
  bool show_notice = false;
  // Each file that is not used and why, for a message of its own:
  // "/folder/temps.txt, line 3: "high" is not a number; the temperature
  // overrides are off.".
  std::vector<std::string> problems;
};

// Reads temps.txt (six numbers: degrees Fahrenheit and feet of temperature
// layers 1 to 3, the altitudes not negative) and winds.txt (seven numbers in
// knots and degrees: the surface speed limit, then speed and direction of
// wind layers 1 to 3; speeds not negative, directions 0 to 360). A file with
// too few lines, a line that is not a number or out of its range, or a file
// that cannot be read (no regular file among them) leaves its group off.
CustomWeatherFiles ReadCustomWeather(const std::filesystem::path& folder,
                                     CustomWeather& custom);

// ReadCustomWeather without the problem: true when the notice is to be shown.
bool LoadCustomWeather(const std::filesystem::path& folder,
                       CustomWeather& custom);

}  // namespace vantrel
