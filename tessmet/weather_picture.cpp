/*
 * Turns recorded update calls into the positions, labels and captions of a side view, with no
 * widget involved. TakeCall checks one call and keeps its values in the AppliedWeather the caller
 * holds, where a later call of the same kind replaces the earlier one. DrawWeather then works out
 * a whole new picture from that state. It settles the ground height first, because clouds, winds
 * and temperatures are all clamped to it. Heights are clamped for drawing, while the texts keep
 * the values as sent.
 */
#include "weather_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>

namespace vantrel::standin {

namespace {

// The cloud type the program sends for a thunderstorm in layer 1.
constexpr double kThunderstormType = 10;
// From this visibility up the air near the ground is drawn clear.
constexpr double kClearAirMiles = 5;
// Where rain or snow starts when no cloud is drawn, above the ground.
constexpr double kFallWithoutCloudFeet = 8000;
constexpr double kRain = 1;
constexpr double kSnow = 2;
constexpr double kHighestLevel = 5;

bool AllFinite(const std::vector<double>& args) {
  return std::all_of(args.begin(), args.end(),
                     [](double value) { return std::isfinite(value); });
}

// Without a precision, std::to_chars writes the shortest text that reads back as the same double,
// so 10.0 becomes "10" and 2.5 stays "2.5". That text fits in 40 characters for every double,
// which is why the error code is not looked at.
std::string Number(double value) {
  char buffer[40];
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, value);
  // std::to_chars writes no terminating zero, so the end pointer has to bound the string.
  return std::string(buffer, end.ptr);
}

// A whole number with thousands separators, as altitudes are read aloud.
std::string Whole(double value) {
  // Far beyond any altitude, but inside what a long long holds.
  const long long whole = std::llround(std::clamp(value, -1e15, 1e15));
  std::string digits = std::to_string(whole < 0 ? -whole : whole);
  // Works from the right so that an insertion never shifts the places still to come: 1234567 gets
  // a comma at 4, then at 1, giving "1,234,567". The size is cast to int because an unsigned size
  // less 3 would wrap round for one or two digits.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return whole < 0 ? "-" + digits : digits;
}

std::string Feet(double value) { return Whole(value) + " ft"; }

std::string Degrees(double value) { return Whole(value) + "\u00b0"; }

// The words of a METAR report for a cover in oktas.
const char* CoverWord(int oktas) {
  // Cloud returns before asking for 0 oktas, so the range here is 1 to 8.
  if (oktas <= 2) return "FEW";
  if (oktas <= 4) return "SCT";
  if (oktas <= 7) return "BKN";
  return "OVC";
}

// std::clamp needs low to be no greater than high. That holds because DrawWeather keeps the ground
// between 0 and kPictureTopFeet.
double Within(double feet, double low, double high) {
  return std::clamp(feet, low, high);
}

// Gives no band for a clear sky or a layer wholly outside the picture; only the latter leaves a
// line in notes.
std::optional<CloudBand> Cloud(int layer, const CloudCall& call, double ground,
                               std::vector<std::string>& notes) {
  // Clamped before rounding, so odd coverages end at 0 or 8. A coverage of 0.4 rounds to 0 and
  // draws nothing, 0.5 rounds up to 1.
  const int oktas =
      static_cast<int>(std::lround(std::clamp(call.coverage, 0.0, 8.0)));
  if (oktas == 0) return std::nullopt;  // a clear sky draws nothing
  // A top below the base (nothing the program sends) is a layer no thicker
  // than its base.
  const double top = std::max(call.base, call.top);
  const std::string name = "Cloud layer " + std::to_string(layer);
  const std::string cover =
      std::string(CoverWord(oktas)) + " " + std::to_string(oktas) + "/8";
  if (call.base >= kPictureTopFeet) {
    notes.push_back(name + ", " + cover + ", from " + Feet(call.base) +
                    ": above the picture");
    return std::nullopt;
  }
  if (top < ground) {
    notes.push_back(name + ", " + cover + ", up to " + Feet(top) +
                    ": below the ground");
    return std::nullopt;
  }
  CloudBand band;
  band.layer = layer;
  band.base_feet = Within(call.base, ground, kPictureTopFeet);
  band.top_feet = Within(top, ground, kPictureTopFeet);
  band.oktas = oktas;
  band.shade = oktas / 8.0;
  band.thunderstorm = call.type == kThunderstormType;
  band.cut_at_top = top > kPictureTopFeet;
  band.label = cover + ", " + Whole(call.base) + "\u2013" + Feet(call.top);
  if (band.thunderstorm) band.label += ", thunderstorm";
  if (call.icing != 0) band.label += ", icing";
  return band;
}

std::optional<WindArrow> Wind(int layer, const WindCall& call, double ground,
                              std::vector<std::string>& notes) {
  const std::string name = layer == 0 ? std::string("Surface wind")
                                      : "Wind layer " + std::to_string(layer);
  // The surface layer reaches from the ground up to its depth.
  const double base = layer == 0 ? ground : call.base;
  const double top = std::max(base, call.top);
  const std::string way =
      Degrees(call.direction) + " at " + Whole(call.speed) + " kt";
  if (base >= kPictureTopFeet) {
    notes.push_back(name + ", " + way + ", from " + Feet(base) +
                    ": above the picture");
    return std::nullopt;
  }
  WindArrow arrow;
  arrow.layer = layer;
  arrow.base_feet = Within(base, ground, kPictureTopFeet);
  arrow.top_feet = Within(top, ground, kPictureTopFeet);
  // The middle of the visible part, not of the whole layer: 30,000 to 60,000 ft is cut to 40,000
  // and puts the arrow at 35,000.
  arrow.at_feet = (arrow.base_feet + arrow.top_feet) / 2;
  // std::fmod keeps the sign of its first argument, so -90 stays -90 and needs the added turn to
  // become 270, while 450 becomes 90.
  arrow.from_degrees = std::fmod(call.direction, 360.0);
  if (arrow.from_degrees < 0) arrow.from_degrees += 360;
  arrow.toward_degrees = std::fmod(arrow.from_degrees + 180, 360.0);
  arrow.speed_knots = call.speed;
  arrow.calm = call.speed <= 0;
  arrow.gust = call.gust != 0;
  if (!arrow.calm) {
    // Compass degrees run clockwise from north, hence sine for x and cosine for y, negated because
    // screen y grows downward. Wind from 270 blows toward 90 and gives about (1, 0).
    const double radians = arrow.toward_degrees * std::numbers::pi / 180;
    arrow.dx = std::sin(radians);
    arrow.dy = -std::cos(radians);
  }
  arrow.label = arrow.calm
                    ? std::string("calm")
                    : Degrees(call.direction) + " " + Whole(call.speed) + " kt";
  if (arrow.gust) arrow.label += ", gusts";
  return arrow;
}

std::string Precipitation(double level, double kind) {
  if (level <= 0) return "No precipitation";
  const std::string at_level = "level " + Number(level);
  if (kind == kRain) return "Rain, " + at_level;
  if (kind == kSnow) return "Snow, " + at_level;
  return "Precipitation of kind " + Number(kind) + ", " + at_level;
}

double LowestCloudBase(const std::vector<CloudBand>& clouds, double fallback) {
  double lowest = fallback;
  for (const CloudBand& band : clouds)
    lowest = std::min(lowest, band.base_feet);
  return lowest;
}

}  // namespace

// Argument counts must match exactly, so surplus arguments are refused too. Every check comes
// before the first assignment, so a refused call leaves weather untouched.
bool TakeCall(AppliedWeather& weather, const LoggedCall& call) {
  const std::vector<double>& a = call.args;
  // std::clamp passes NaN through, so it must be stopped here, before the drawing code rounds to
  // integers.
  if (!AllFinite(a)) return false;
  const std::string_view name = call.name;
  if (name == "upd_temps" && a.size() == 9) {
    weather.temperatures = {
        {{a[0], a[1]}, {a[2], a[3]}, {a[4], a[5]}, {a[6], a[7]}}};
    weather.pressure = a[8];
    return true;
  }
  if (name == "upd_visib" && a.size() == 1) {
    weather.visibility = a[0];
    return true;
  }
  if ((name == "upd_cloud1" || name == "upd_cloud2") && a.size() == 7) {
    weather.clouds[name == "upd_cloud1" ? 0 : 1] =
        CloudCall{a[0], a[1], a[2], a[3], a[4], a[5], a[6]};
    return true;
  }
  if (name == "upd_wind0" && a.size() == 5) {
    // Depth, speed, direction, turbulence, gust: the depth is the layer's
    // top, the ground its base.
    weather.winds[0] = WindCall{0, a[0], a[1], a[2], a[3], a[4]};
    return true;
  }
  // The length is tested first so that name[8] exists. The surface wind has its own branch above
  // because it carries five arguments, not six.
  if (name.size() == 9 && name.starts_with("upd_wind") && name[8] >= '1' &&
      name[8] <= '3' && a.size() == 6) {
    // Winds are indexed by layer number, with the surface in slot 0, whereas cloud layer 1 sits in
    // slot 0.
    weather.winds[static_cast<size_t>(name[8] - '0')] =
        WindCall{a[0], a[1], a[2], a[3], a[4], a[5]};
    return true;
  }
  if (name == "upd_RainSnow" && a.size() == 2) {
    weather.precipitation_level = a[0];
    weather.precipitation_kind = a[1];
    return true;
  }
  return false;
}

WeatherPicture DrawWeather(const AppliedWeather& weather) {
  WeatherPicture picture;
  if (weather.temperatures) {
    // Until temperatures arrive the ground stays at 0; a station below sea level is also drawn at
    // 0.
    picture.ground_feet =
        Within((*weather.temperatures)[0].altitude, 0, kPictureTopFeet);
  }
  const double ground = picture.ground_feet;

  for (int layer = 1; layer <= 2; ++layer) {
    const std::optional<CloudCall>& call =
        weather.clouds[static_cast<size_t>(layer - 1)];
    if (!call) continue;
    if (std::optional<CloudBand> band =
            Cloud(layer, *call, ground, picture.notes)) {
      picture.clouds.push_back(*std::move(band));
    }
  }

  for (int layer = 0; layer <= 3; ++layer) {
    const std::optional<WindCall>& call =
        weather.winds[static_cast<size_t>(layer)];
    if (!call) continue;
    if (std::optional<WindArrow> arrow =
            Wind(layer, *call, ground, picture.notes)) {
      picture.winds.push_back(*std::move(arrow));
    }
  }

  if (weather.temperatures) {
    for (int layer = 0; layer <= 3; ++layer) {
      const TemperatureCall& call =
          (*weather.temperatures)[static_cast<size_t>(layer)];
      const std::string text =
          Degrees(call.degrees) + "F at " + Feet(call.altitude);
      if (call.altitude > kPictureTopFeet) {
        picture.notes.push_back("Temperature " + text + ": above the picture");
        continue;
      }
      picture.temperatures.push_back(
          {layer, Within(call.altitude, ground, kPictureTopFeet), call.degrees,
           text});
    }
  }

  if (weather.visibility) {
    picture.visibility_miles = *weather.visibility;
    // Visibility 2 gives 1 - 2/5 = 0.6; visibility 10 gives -1, clamped to 0.
    picture.haze =
        std::clamp(1 - *weather.visibility / kClearAirMiles, 0.0, 1.0);
    picture.captions.push_back("Visibility " + Number(*weather.visibility) +
                               " statute miles");
  }
  if (weather.precipitation_level && weather.precipitation_kind) {
    const double level = *weather.precipitation_level;
    const double kind = *weather.precipitation_kind;
    // Added before the level is tested, so level 0 still gets its "No precipitation" caption
    // without a fall.
    picture.captions.push_back(Precipitation(level, kind));
    if (level > 0) {
      PrecipitationFall fall;
      // Only the drawing is capped: level 7 falls as 5 while its caption says 7.
      fall.level = std::min(level, kHighestLevel);
      fall.snow = kind == kSnow;
      fall.from_feet = LowestCloudBase(
          picture.clouds,
          std::min(ground + kFallWithoutCloudFeet, kPictureTopFeet));
      fall.to_feet = ground;
      picture.precipitation = fall;
    }
  }
  if (weather.pressure) {
    // Rounds to two decimals by way of hundredths: 1013.256 becomes 101326, then 1013.26.
    picture.captions.push_back(
        "Pressure " + Number(std::round(*weather.pressure * 100) / 100) +
        " hPa");
  }
  return picture;
}

WeatherPicture DrawLog(const std::vector<std::string>& lines) {
  AppliedWeather weather;
  for (const std::string& line : lines) {
    if (const std::optional<LoggedCall> call = ParseCall(line)) {
      // The result can be ignored, since a refused call changes nothing.
      TakeCall(weather, *call);
    }
  }
  return DrawWeather(weather);
}

}  // namespace vantrel::standin
