/*
 * Turns one recorded weather call into labelled rows of text. DescribeCall picks the rows by the
 * call's name and argument count, and the formatters above it read the arguments by position
 * without checking. Its size tests are therefore what keeps each index within the vector, and a
 * call that matches no branch gives an empty list.
 */
#include "weather_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace vantrel::standin {

namespace {

// to_chars writes the shortest digits that read back as the same double, so 59.0 becomes 59. It
// adds no terminating zero, so the string has to end at end.ptr.
std::string Number(double value) {
  char buffer[40];
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

// Turbulence and pressure arrive with every digit of a double; a person wants
// a few.
std::string Rounded(double value, int places) {
  // With two places 1013.207 becomes 101320.7, then 101321, then 1013.21. Number prints no
  // trailing zeros, so 1013.0 stays 1013.
  const double scale = std::pow(10.0, places);
  return Number(std::round(value * scale) / scale);
}

// upd_temps: altitude and temperature of layers 0 to 3, then the pressure.
std::string Temperatures(const std::vector<double>& args) {
  std::string text;
  for (size_t layer = 0; layer < 4; ++layer) {
    if (layer > 0) text += ",  ";
    // Altitude sits at the even index and its temperature right after it: layer 3 reads args[6]
    // and args[7], which leaves args[8] for the pressure.
    text += Number(args[2 * layer + 1]) + "\u00b0 at " +
            Number(args[2 * layer]) + " ft";
  }
  return text;
}

// upd_cloud1, upd_cloud2: base, top, coverage, deviation, cloud type,
// icing, turbulence.
std::string Cloud(const std::vector<double>& args) {
  return Number(args[0]) + " to " + Number(args[1]) + " ft, " +
         Number(args[2]) + "/8, type " + Number(args[4]) + ", deviation " +
         Number(args[3]) + ", icing " + Number(args[5]) + ", turbulence " +
         Rounded(args[6], 1);
}

// upd_wind0: depth, speed, direction, turbulence, gust.
std::string SurfaceWind(const std::vector<double>& args) {
  return Number(args[2]) + "\u00b0 at " + Number(args[1]) + " kt, gust " +
         Number(args[4]) + ", depth " + Number(args[0]) + " ft, turbulence " +
         Rounded(args[3], 1);
}

// upd_wind1 to upd_wind3: base, top, speed, direction, turbulence, gust.
std::string WindLayer(const std::vector<double>& args) {
  return Number(args[3]) + "\u00b0 at " + Number(args[2]) + " kt, gust " +
         Number(args[5]) + ", " + Number(args[0]) + " to " + Number(args[1]) +
         " ft, turbulence " + Rounded(args[4], 1);
}

// upd_RainSnow: level, kind.
std::string Precipitation(const std::vector<double>& args) {
  // The kind is compared exactly, so a value such as 0 or 1.5 is shown as its number.
  const std::string kind = args[1] == 2   ? "snow"
                           : args[1] == 1 ? "rain"
                                          : "kind " + Number(args[1]);
  return "level " + Number(args[0]) + ", " + kind;
}

}  // namespace

std::vector<WeatherRowText> DescribeCall(const LoggedCall& call) {
  const std::vector<double>& args = call.args;
  const std::string_view name = call.name;
  if (name == "upd_temps" && args.size() == 9) {
    return {{"Temperatures", Temperatures(args)},
            {"Pressure", Rounded(args[8], 2) + " hPa"}};
  }
  if (name == "upd_visib" && args.size() == 1) {
    return {{"Visibility", Number(args[0]) + " statute miles"}};
  }
  if ((name == "upd_cloud1" || name == "upd_cloud2") && args.size() == 7) {
    return {{name == "upd_cloud1" ? "Cloud layer 1" : "Cloud layer 2",
             Cloud(args)}};
  }
  if (name == "upd_wind0" && args.size() == 5) {
    return {{"Surface wind", SurfaceWind(args)}};
  }
  // The length is tested before name[8] is read: upd_wind has eight characters, so the layer's
  // digit is the ninth. An upd_wind0 with six arguments gets this far and fails on the digit.
  if (name.starts_with("upd_wind") && name.size() == 9 && args.size() == 6 &&
      name[8] >= '1' && name[8] <= '3') {
    return {{"Wind layer " + std::string(1, name[8]), WindLayer(args)}};
  }
  if (name == "upd_RainSnow" && args.size() == 2) {
    return {{"Precipitation", Precipitation(args)}};
  }
  return {};
}

}  // namespace vantrel::standin
