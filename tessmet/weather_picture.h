// The weather last applied through the stand-in Tessmet as a side view, from
// the ground to 40,000 ft: what the stand-in simulator's window draws, worked
// out here without any widget so that it can be checked on its own.
//
// The calls carry the values as the program sends them: heights in feet above
// sea level, temperatures in whole degrees Fahrenheit, cloud cover in oktas,
// wind speeds in knots with the direction the wind blows from, visibility in
// statute miles, precipitation as a level 0 to 5 with its kind (1 rain,
// 2 snow). The surface temperature layer's altitude is the station's
// elevation, which is where the picture puts the ground.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "call_log.h"

namespace vantrel::standin {

// The highest altitude the picture shows, in feet.
inline constexpr double kPictureTopFeet = 40000;

struct TemperatureCall {
  double altitude = 0;
  double degrees = 0;
};

// upd_cloud1, upd_cloud2.
struct CloudCall {
  double base = 0;
  double top = 0;
  double coverage = 0;
  double deviation = 0;
  double type = 0;
  double icing = 0;
  double turbulence = 0;
};

// upd_wind0 (its depth as the top, the ground as its base) and upd_wind1 to
// upd_wind3.
struct WindCall {
  double base = 0;
  double top = 0;
  double speed = 0;
  double direction = 0;
  double turbulence = 0;
  double gust = 0;
};

// The last complete call of each kind; a kind not called yet is empty.
struct AppliedWeather {
  std::optional<std::array<TemperatureCall, 4>> temperatures;
  std::optional<double> pressure;
  std::optional<double> visibility;
  std::array<std::optional<CloudCall>, 2> clouds;  // layers 1 and 2
  std::array<std::optional<WindCall>, 4> winds;    // surface, layers 1 to 3
  std::optional<double> precipitation_level;
  std::optional<double> precipitation_kind;
};

// Keeps one recorded call. False, and nothing kept, for a call that is not a
// known update, lacks an argument or carries one that is not a finite number.
bool TakeCall(AppliedWeather& weather, const LoggedCall& call);

struct CloudBand {
  int layer = 0;  // 1 or 2
  // The part inside the picture, ground to 40,000 ft, base below top.
  double base_feet = 0;
  double top_feet = 0;
  int oktas = 0;     // 1 to 8
  double shade = 0;  // oktas / 8: how much of the sky the layer covers
  bool thunderstorm = false;
  bool cut_at_top = false;  // the layer goes on above the picture
  std::string label;        // "BKN 5/8, 3,026–6,999 ft", as sent
};

struct WindArrow {
  int layer = 0;  // 0 for the surface wind
  double base_feet = 0;
  double top_feet = 0;
  double at_feet = 0;  // where the arrow stands: the middle of the layer
  double from_degrees = 0;
  double toward_degrees = 0;  // the way the wind blows, the arrow's way
  // The arrow's way on the screen, seen from above with north up: x to the
  // east (right), y to the south (down); a unit vector, 0 0 when calm.
  double dx = 0;
  double dy = 0;
  double speed_knots = 0;
  bool calm = false;
  bool gust = false;
  std::string label;  // "270° 12 kt"
};

struct TemperatureMark {
  int layer = 0;  // 0 to 3
  double at_feet = 0;
  double degrees = 0;
  std::string label;
};

struct PrecipitationFall {
  double level = 0;  // 1 to 5
  bool snow = false;
  double from_feet = 0;  // the base of the lowest cloud, or a fixed height
  double to_feet = 0;    // the ground
};

struct WeatherPicture {
  double ground_feet = 0;
  std::vector<CloudBand> clouds;
  std::vector<WindArrow> winds;
  std::vector<TemperatureMark> temperatures;
  std::optional<double> visibility_miles;
  // How thick the haze near the ground is drawn: 0 from 5 statute miles up,
  // 1 at no visibility.
  double haze = 0;
  std::optional<PrecipitationFall> precipitation;
  // One line each for the visibility, the precipitation and the pressure, as
  // far as they are known.
  std::vector<std::string> captions;
  // What was applied but has no place between the ground and 40,000 ft.
  std::vector<std::string> notes;
};

WeatherPicture DrawWeather(const AppliedWeather& weather);

// The picture of a whole log, line by line; lines that are no call are left
// out.
WeatherPicture DrawLog(const std::vector<std::string>& lines);

}  // namespace vantrel::standin
