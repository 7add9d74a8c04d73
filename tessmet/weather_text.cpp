#include "weather_text.h"

#include <charconv>
#include <string_view>

namespace vantrel::standin {

namespace {

std::string Number(double value) {
  char buffer[40];
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

std::string Temperatures(const std::vector<double>& a) {
  std::string text;
  for (size_t layer = 0; layer < 4; ++layer) {
    if (layer > 0) text += ",  ";
    text +=
        Number(a[2 * layer + 1]) + "\u00b0 at " + Number(a[2 * layer]) + " ft";
  }
  return text;
}

std::string Cloud(const std::vector<double>& a) {
  return Number(a[0]) + " to " + Number(a[1]) + " ft, " + Number(a[2]) +
         "/8, type " + Number(a[4]) + ", deviation " + Number(a[3]) +
         ", icing " + Number(a[5]) + ", turbulence " + Number(a[6]);
}

std::string SurfaceWind(const std::vector<double>& a) {
  return Number(a[2]) + "\u00b0 at " + Number(a[1]) + " kt, gust " +
         Number(a[4]) + ", depth " + Number(a[0]) + " ft, turbulence " +
         Number(a[3]);
}

std::string WindLayer(const std::vector<double>& a) {
  return Number(a[3]) + "\u00b0 at " + Number(a[2]) + " kt, gust " +
         Number(a[5]) + ", " + Number(a[0]) + " to " + Number(a[1]) +
         " ft, turbulence " + Number(a[4]);
}

std::string Precipitation(const std::vector<double>& a) {
  const std::string kind = a[1] == 2   ? "snow"
                           : a[1] == 1 ? "rain"
                                       : "kind " + Number(a[1]);
  return "level " + Number(a[0]) + ", " + kind;
}

}  // namespace

std::vector<WeatherRowText> DescribeCall(const LoggedCall& call) {
  const std::vector<double>& a = call.args;
  const std::string_view name = call.name;
  if (name == "upd_temps" && a.size() == 9) {
    return {{"Temperatures", Temperatures(a)},
            {"Pressure", Number(a[8]) + " hPa"}};
  }
  if (name == "upd_visib" && a.size() == 1) {
    return {{"Visibility", Number(a[0]) + " statute miles"}};
  }
  if ((name == "upd_cloud1" || name == "upd_cloud2") && a.size() == 7) {
    return {
        {name == "upd_cloud1" ? "Cloud layer 1" : "Cloud layer 2", Cloud(a)}};
  }
  if (name == "upd_wind0" && a.size() == 5) {
    return {{"Surface wind", SurfaceWind(a)}};
  }
  if (name.starts_with("upd_wind") && name.size() == 9 && a.size() == 6 &&
      name[8] >= '1' && name[8] <= '3') {
    return {{"Wind layer " + std::string(1, name[8]), WindLayer(a)}};
  }
  if (name == "upd_RainSnow" && a.size() == 2) {
    return {{"Precipitation", Precipitation(a)}};
  }
  return {};
}

}  // namespace vantrel::standin
