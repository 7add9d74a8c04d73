#include "ingest/decode_report.h"

#include <optional>

#include "ingest/cloud_layers.h"
#include "ingest/cloud_words.h"
#include "ingest/group_text.h"
#include "ingest/report_groups.h"
#include "ingest/report_time_group.h"
#include "ingest/temperature_pressure.h"
#include "ingest/visibility_weather.h"
#include "ingest/wind_group.h"

namespace vantrel {

namespace {

using group_text::EndsWith;
using group_text::Has;

// Where the walk goes once it leaves the groups between wind and temperature.
enum class WalkEnd { kTemperature, kPressure, kFinish };

// A temperature group such as 22/10 (a slash, but no run of slashes).
bool LooksLikeTemperature(std::string_view group) {
  return Has(group, '/') && !Has(group, "//");
}

// A temperature group, telling it from a fraction of miles (1/2SM).
bool LooksLikeTemperatureNotMiles(std::string_view group) {
  return LooksLikeTemperature(group) && !Has(group, "SM");
}

// A slash that belongs neither to a runway range (R24/1200) nor to a run of
// slashes.
bool LooksLikeTemperatureNotRunway(std::string_view group) {
  return LooksLikeTemperature(group) && !Has(group, 'R');
}

// A cloud group, or any slash (a temperature, a runway range, a run of
// slashes), ends the run of present-weather groups.
bool EndsPresentWeather(std::string_view group) {
  return Has(group, '/') || CloudWordsIn(group) != 0;
}

// Where the search for temperature or pressure stops: a slash marks a
// temperature, an "A" or "Q" a pressure (or a late weather group such as RA,
// which then sets nothing).
bool StopsTemperatureOrPressureSearch(std::string_view group) {
  return Has(group, '/') || Has(group, 'A') || Has(group, 'Q');
}

// Each stage of the walk either hands the walk on to the next stage (nothing)
// or ends it at the temperature, the pressure or the finish.
using Stage = std::optional<WalkEnd>;

// Variable direction, visibility and one runway range.
Stage WalkToPresentWeather(GroupCursor& cursor, WeatherRow& row) {
  if (Has(cursor.Current(), 'V') && cursor.Current() != "CAVOK") {
    if (!cursor.Advance()) return WalkEnd::kFinish;  // 170V230
  }
  if (DecodeVisibility(cursor, row) == VisibilityOutcome::kCavok) {
    return cursor.Advance() ? WalkEnd::kTemperature : WalkEnd::kFinish;
  }
  if (LooksLikeTemperatureNotMiles(cursor.Current())) {
    return WalkEnd::kTemperature;
  }
  if (!cursor.Advance()) return WalkEnd::kFinish;

  if (LooksLikeTemperatureNotRunway(cursor.Current())) {
    return WalkEnd::kTemperature;
  }
  if (Has(cursor.Current(), '/') && Has(cursor.Current(), 'R')) {
    if (!cursor.Advance()) return WalkEnd::kFinish;  // R27L/0800
  }
  if (LooksLikeTemperatureNotRunway(cursor.Current())) {
    return WalkEnd::kTemperature;
  }
  return std::nullopt;
}

// The present-weather run and the two cloud layers.
Stage WalkWeatherAndClouds(GroupCursor& cursor, WeatherRow& row,
                           RandomSource& random) {
  while (!EndsPresentWeather(cursor.Current())) {
    DecodePresentWeather(cursor.Current(), row);
    if (!cursor.Advance()) return WalkEnd::kFinish;
  }

  if (EndsWith(cursor.Current(), "000")) {
    if (!cursor.Advance()) return WalkEnd::kFinish;  // a layer at ground level
  }
  if (LooksLikeTemperatureNotMiles(cursor.Current())) {
    return WalkEnd::kTemperature;
  }
  DecodeCloudLayer(cursor.Current(), CloudLayer::kFirst, row, random);
  if (!cursor.Advance()) return WalkEnd::kFinish;

  if (LooksLikeTemperature(cursor.Current())) return WalkEnd::kTemperature;
  DecodeCloudLayer(cursor.Current(), CloudLayer::kSecond, row, random);
  if (!cursor.Advance()) return WalkEnd::kFinish;
  return std::nullopt;
}

// Past later cloud groups to the temperature, or to the pressure when the
// report has no temperature.
WalkEnd SearchTemperatureOrPressure(GroupCursor& cursor) {
  if (LooksLikeTemperature(cursor.Current())) return WalkEnd::kTemperature;
  if (EndsWith(cursor.Current(), "///")) {
    cursor.Replace(group_text::DropLast(cursor.Current(), 3));
  }
  while (!StopsTemperatureOrPressureSearch(cursor.Current())) {
    if (!cursor.Advance()) return WalkEnd::kFinish;
  }
  const bool pressure =
      Has(cursor.Current(), 'A') || Has(cursor.Current(), 'Q');
  return pressure ? WalkEnd::kPressure : WalkEnd::kTemperature;
}

// The groups after the wind, in the order a report gives them. Each kind is
// looked for where it is expected; a missing one is simply not found.
WalkEnd WalkToTemperature(GroupCursor& cursor, WeatherRow& row,
                          RandomSource& random) {
  if (const Stage end = WalkToPresentWeather(cursor, row)) return *end;
  if (const Stage end = WalkWeatherAndClouds(cursor, row, random)) return *end;
  return SearchTemperatureOrPressure(cursor);
}

// Everything after the wind group; returns when the walk is over.
void WalkAfterWind(GroupCursor& cursor, WeatherRow& row, RandomSource& random) {
  if (!cursor.Advance()) return;
  const WalkEnd end = WalkToTemperature(cursor, row, random);
  if (end == WalkEnd::kFinish) return;
  if (end == WalkEnd::kTemperature) {
    DecodeTemperature(cursor.Current(), row);
    if (!cursor.Advance()) return;
  }
  // The pressure group is the one right after the temperature.
  DecodePressure(cursor.Current(), row);
}

}  // namespace

std::optional<WeatherRow> DecodeReport(std::string_view line,
                                       RandomSource& random,
                                       std::time_t load_time) {
  const std::optional<std::string_view> report = ReportText(line);
  if (!report) return std::nullopt;
  ReportGroups groups = CutGroups(*report);

  // The station, then the observation time, then (after words such as AUTO
  // or COR) the wind. A line without a wind group is not a report.
  size_t wind = 1;
  while (wind < groups.count() && !IsWindGroup(groups.At(wind))) ++wind;
  if (wind >= groups.count()) return std::nullopt;

  std::optional<WeatherRow> row(std::in_place);
  row->ID = report->substr(0, 4);
  row->ReportTime = DecodeReportTime(groups.At(1), load_time);
  DecodeWind(groups.At(wind), *row);
  GroupCursor cursor(groups, wind);
  WalkAfterWind(cursor, *row, random);
  CompleteCloudTops(*row, random);
  CompleteVisibility(*row);
  return row;
}

}  // namespace vantrel
