/*
 * Turns a station ID into the text of one briefing by joining a header to the body that
 * BriefingBody writes. BuildBriefing first looks for the ID's own Weather row; without one,
 * ClosestStationBriefing goes from the code table to a position, from there to the closest
 * station, and briefs that station's row. Both paths end in Briefing, which adds the units and the
 * visibility cap from the settings. Each database read opens its own read-only connection, so the
 * reads of one briefing share no transaction.
 */
#include "briefing/briefing.h"

#include <array>
#include <cmath>
#include <optional>

#include "briefing/briefing_text.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/weather_columns.h"

namespace vantrel {

namespace {

struct BriefedColumn {
  const char* name;
  // Pairs a column with the field it fills. The fields in the table share one type, so a name set
  // beside the wrong member would still compile.
  std::optional<double> BriefingRow::*member;
};

// The columns a briefing reads after ID, each into its namesake.
constexpr std::array<BriefedColumn, 10> kBriefedColumns{{
    {WeatherColumnName(&WeatherRow::Cl1Coverage), &BriefingRow::Cl1Coverage},
    {WeatherColumnName(&WeatherRow::cl1Base), &BriefingRow::cl1Base},
    {WeatherColumnName(&WeatherRow::Cl2Coverage), &BriefingRow::Cl2Coverage},
    {WeatherColumnName(&WeatherRow::cl2Base), &BriefingRow::cl2Base},
    {WeatherColumnName(&WeatherRow::w0Spd), &BriefingRow::w0Spd},
    {WeatherColumnName(&WeatherRow::w0Dir), &BriefingRow::w0Dir},
    {WeatherColumnName(&WeatherRow::t0Deg), &BriefingRow::t0Deg},
    {WeatherColumnName(&WeatherRow::Visibility), &BriefingRow::Visibility},
    {WeatherColumnName(&WeatherRow::Pressure), &BriefingRow::Pressure},
    {WeatherColumnName(&WeatherRow::Precip), &BriefingRow::Precip},
}};

std::optional<BriefingRow> ReadWeatherRow(Database& db, std::string_view id) {
  // ID is result column 0, so the table's columns follow from 1 in table order.
  std::string columns = "ID";
  for (const BriefedColumn& column : kBriefedColumns) {
    columns += std::string(", ") + column.name;
  }
  // Only the fixed column names are spliced into the SQL; the ID is bound. Should an ID have
  // several rows, the lowest rowid wins.
  Statement query = db.Prepare("SELECT " + columns +
                               " FROM Weather WHERE ID = ?1 ORDER BY rowid "
                               "LIMIT 1");
  query.Bind(1, id);
  if (!query.Step()) return std::nullopt;
  BriefingRow row;
  row.ID = query.ColumnText(0);
  int index = 0;
  for (const BriefedColumn& column : kBriefedColumns) {
    // The index goes up before the read, which skips ID: Cl1Coverage comes from column 1 and
    // Precip from column 10.
    row.*column.member = query.ColumnOptionalDouble(++index);
  }
  return row;
}

std::optional<BriefingRow> FindWeather(const std::filesystem::path& database,
                                       std::string_view id) {
  Database db(database, Database::Mode::kReadOnly);
  return ReadWeatherRow(db, id);
}

std::string Briefing(const std::string& header, const BriefingRow& row,
                     double elevation, const BriefingSources& sources) {
  return header + BriefingBody(row, elevation,
                               ChooseUnits(sources.settings.UOM),
                               sources.settings.UnlimitedVis);
}

// The briefing of the station with weather closest to the code table's first
// match for `id`.
std::string ClosestStationBriefing(std::string_view id,
                                   const BriefingSources& sources) {
  const std::optional<int> row = FindCode(sources.codes, id);
  if (!row) return kStationNotFound;
  const std::optional<float> latitude =
      sources.codes.Number(*row, CodeTable::kLatitudeColumn);
  const std::optional<float> longitude =
      sources.codes.Number(*row, CodeTable::kLongitudeColumn);
  // Only a damaged code table has a code without a position.
  if (!latitude || !longitude) return kStationNotFound;
  const std::string caption = FindClosestStation(sources.stations, *latitude,
                                                 *longitude, sources.frontend);
  if (caption.empty()) return kStationNotFound;
  // The caption starts with the station's ID. Without a space in it, find gives npos and substr
  // takes the whole caption.
  const std::string station = caption.substr(0, caption.find(' '));
  // The elevation is that of the station found, since its cloud bases are the ones shown.
  const double elevation = StationElevation(sources.database, station);
  // The station list is as old as the last completed load, so the station
  // it names may have lost its Weather row since.
  const std::optional<BriefingRow> weather =
      FindWeather(sources.database, station);
  if (!weather) return kStationNotFound;
  const std::string header =
      "The Closest Station to: " + std::string(sources.codes.Code(*row)) +
      " is: " + caption + "." + kBriefingGap;
  return Briefing(header, *weather, elevation, sources);
}

}  // namespace

double StationElevation(const std::filesystem::path& database,
                        std::string_view id) {
  Database db(database, Database::Mode::kReadOnly);
  Statement query = db.Prepare(
      "SELECT Altitude FROM Stations WHERE ID = ?1 ORDER BY rowid LIMIT 1");
  query.Bind(1, id);
  // An elevation of 0 leaves the cloud heights as feet above sea level.
  if (!query.Step()) return 0;
  const std::optional<double> metres = query.ColumnOptionalDouble(0);
  if (!metres) return 0;
  // 313 metres give 1026.953 and so 1026 feet; below sea level, -4 metres give -13.124 and so -14.
  return std::floor(*metres * 3.281);
}

std::string BuildBriefing(std::string_view id, const BriefingSources& sources) {
  const double elevation = StationElevation(sources.database, id);
  const std::optional<BriefingRow> weather = FindWeather(sources.database, id);
  // The elevation read above is dropped here, as the fallback reads the one of the station it
  // finds.
  if (!weather) return ClosestStationBriefing(id, sources);
  const std::string header =
      "Current Weather for: " + weather->ID + kBriefingGap;
  return Briefing(header, *weather, elevation, sources);
}

}  // namespace vantrel
