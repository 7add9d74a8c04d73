#include "briefing/briefing.h"

#include <cmath>
#include <optional>

#include "briefing/briefing_text.h"
#include "weatherdb/sqlite.h"

namespace vantrel {

namespace {

std::optional<BriefingRow> ReadWeatherRow(Database& db, std::string_view id) {
  Statement query = db.Prepare(
      "SELECT ID, Cl1Coverage, cl1Base, Cl2Coverage, cl2Base, w0Spd, w0Dir, "
      "t0Deg, Visibility, Pressure, Precip FROM Weather WHERE ID = ?1 "
      "ORDER BY rowid LIMIT 1");
  query.Bind(1, id);
  if (!query.Step()) return std::nullopt;
  BriefingRow row;
  row.ID = query.ColumnText(0);
  row.Cl1Coverage = query.ColumnOptionalDouble(1);
  row.cl1Base = query.ColumnOptionalDouble(2);
  row.Cl2Coverage = query.ColumnOptionalDouble(3);
  row.cl2Base = query.ColumnOptionalDouble(4);
  row.w0Spd = query.ColumnOptionalDouble(5);
  row.w0Dir = query.ColumnOptionalDouble(6);
  row.t0Deg = query.ColumnOptionalDouble(7);
  row.Visibility = query.ColumnOptionalDouble(8);
  row.Pressure = query.ColumnOptionalDouble(9);
  row.Precip = query.ColumnOptionalDouble(10);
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
  const std::string station = caption.substr(0, caption.find(' '));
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
  if (!query.Step()) return 0;
  const std::optional<double> metres = query.ColumnOptionalDouble(0);
  if (!metres) return 0;
  return std::floor(*metres * 3.281);
}

std::string BuildBriefing(std::string_view id, const BriefingSources& sources) {
  const double elevation = StationElevation(sources.database, id);
  const std::optional<BriefingRow> weather = FindWeather(sources.database, id);
  if (!weather) return ClosestStationBriefing(id, sources);
  const std::string header =
      "Current Weather for: " + weather->ID + kBriefingGap;
  return Briefing(header, *weather, elevation, sources);
}

}  // namespace vantrel
