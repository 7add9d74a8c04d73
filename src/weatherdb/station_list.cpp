#include "weatherdb/station_list.h"

#include <cmath>

#include "core/numbers.h"

namespace vantrel {

namespace {

// Degrees in the first `degree_digits` characters, minutes in the two after
// them, the hemisphere in the last character.
std::optional<double> ParsePosition(std::string_view text, size_t degree_digits,
                                    char negative_hemisphere) {
  if (text.size() < degree_digits + 2) return std::nullopt;
  const std::optional<double> degrees =
      ReadNumber(text.substr(0, degree_digits));
  const std::optional<double> minutes =
      ReadNumber(text.substr(degree_digits, 2));
  if (!degrees || !minutes) return std::nullopt;
  const double value = *degrees + *minutes / 0.6 / 100;
  return text.back() == negative_hemisphere ? -value : value;
}

}  // namespace

std::optional<double> ParseLatitude(std::string_view text) {
  return ParsePosition(text, 2, 'S');
}

std::optional<double> ParseLongitude(std::string_view text) {
  return ParsePosition(text, 3, 'W');
}

StationList BuildStationList(Database& db, Frontend& frontend) {
  Statement rows = db.Prepare(
      "SELECT ID, Latitude, Longitude, Name, \"State Code\", Country "
      "FROM SelectStations");
  StationList list;
  frontend.ShowStatus("Loading Weather.");
  frontend.ProgressPoint();
  while (rows.Step()) {
    // Thousands of stations take a while on a slow machine; the window
    // decides how often it really serves.
    frontend.ProgressPoint();
    const std::optional<double> latitude = ParseLatitude(rows.ColumnText(1));
    const std::optional<double> longitude = ParseLongitude(rows.ColumnText(2));
    if (!latitude || !longitude) continue;
    list.entries.push_back({rows.ColumnText(0), *latitude, *longitude,
                            rows.ColumnText(3), rows.ColumnText(4),
                            rows.ColumnText(5)});
  }
  return list;
}

namespace {

// The square of the planar distance: the search compares squares first and
// takes the root only for a station that may be closer, which keeps it fast
// without changing which station wins.
double SquaredGridDistance(double latitude_a, double latitude_b,
                           double longitude_a, double longitude_b) {
  double longitude_difference = std::fabs(longitude_b - longitude_a);
  if (longitude_difference > 180) {
    longitude_difference = 360 - longitude_difference;
  }
  const double latitude_difference = latitude_b - latitude_a;
  return longitude_difference * longitude_difference +
         latitude_difference * latitude_difference;
}

}  // namespace

double GridDistance(double latitude_a, double latitude_b, double longitude_a,
                    double longitude_b) {
  return std::sqrt(
      SquaredGridDistance(latitude_a, latitude_b, longitude_a, longitude_b));
}

std::string FindClosestStation(const StationList& list, double latitude,
                               double longitude, Frontend& frontend) {
  double best = 100000.0;
  double best_squared = best * best;
  const StationEntry* chosen = nullptr;
  for (const StationEntry& entry : list.entries) {
    const double squared = SquaredGridDistance(latitude, entry.Latitude,
                                               longitude, entry.Longitude);
    // A larger square has a root no smaller than the best distance.
    if (squared > best_squared) continue;
    const double distance = std::sqrt(squared);
    if (distance < best) {
      best = distance;
      best_squared = squared;
      chosen = &entry;
    }
  }
  if (chosen == nullptr || chosen->ID.size() < 2) return {};
  frontend.ShowStatus("Weather Engine Active");
  return chosen->ID + " - " + chosen->Name;
}

}  // namespace vantrel
