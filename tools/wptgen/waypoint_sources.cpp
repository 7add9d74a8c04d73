/*
 * Turns airport and station data into the text of a waypoint list. Two readers, one for JSON and
 * one for a pair of INI-like texts, produce candidates through AddWaypoint, which applies the same
 * code and position checks to both. SelectWaypoints then settles duplicates and the row limit by
 * source, and FormatWaypointList writes the rows in the order it gets them. No state is kept
 * between calls, so a caller can join the candidates of both readers before selecting.
 */
#include "wptgen/waypoint_sources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "core/numbers.h"
#include "core/text_lines.h"

namespace vantrel::wptgen {

namespace {

// The code in capitals, or nothing when it holds anything but letters and
// digits.
std::optional<std::string> KeypadCode(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string code;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool letter = c >= 'A' && c <= 'Z';
    const bool digit = c >= '0' && c <= '9';
    // One other character refuses the whole code, since dropping just that character could turn it
    // into another place's code: "ab1" gives "AB1", but "AB-1" gives nothing.
    if (!letter && !digit) return std::nullopt;
    code.push_back(c);
  }
  return code;
}

bool OnTheGlobe(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) &&
         std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

// A number given as a JSON number or as its text.
std::optional<double> JsonNumber(const nlohmann::json& airport,
                                 const char* key) {
  const auto field = airport.find(key);
  if (field == airport.end()) return std::nullopt;
  if (field->is_number()) return field->get<double>();
  if (field->is_string()) return ReadNumber(field->get<std::string>());
  return std::nullopt;
}

std::string JsonText(const nlohmann::json& airport, const char* key) {
  const auto field = airport.find(key);
  if (field == airport.end() || !field->is_string()) return {};
  return field->get<std::string>();
}

// Unfit candidates are dropped silently, including the empty text that JsonText returns for a
// missing code, so callers need not check first.
void AddWaypoint(std::string_view text, double latitude, double longitude,
                 CodeSource source, std::vector<Waypoint>& out) {
  std::optional<std::string> code = KeypadCode(text);
  if (!code || !OnTheGlobe(latitude, longitude)) return;
  out.push_back({std::move(*code), latitude, longitude, source});
}

// The sections of weather-util's INI-like files: "[name]" lines, then
// "key = value" lines.
using Sections = std::map<std::string, std::map<std::string, std::string>>;

Sections ReadSections(std::string_view text) {
  Sections sections;
  std::map<std::string, std::string>* current = nullptr;
  LineReader lines(text, LineEnds::kAnyNewline);
  while (const std::optional<std::string_view> line = lines.Next()) {
    if (line->size() >= 2 && line->front() == '[' && line->back() == ']') {
      // The pointer stays valid as sections are added, because std::map never moves its elements.
      // A repeated header continues the earlier section, and a repeated key takes the later value.
      current = &sections[std::string(line->substr(1, line->size() - 2))];
      continue;
    }
    // The spaces belong to the separator, and the first match splits the line: "a = b = c" gives
    // key "a" and value "b = c".
    const size_t equals = line->find(" = ");
    if (current == nullptr || line->starts_with("#") ||
        equals == std::string_view::npos) {
      continue;
    }
    (*current)[std::string(line->substr(0, equals))] =
        std::string(line->substr(equals + 3));
  }
  return sections;
}

// "(0.5873033, -1.4736397)" in radians, as decimal degrees.
std::optional<std::pair<double, double>> RadiansLocation(
    std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
    return std::nullopt;
  }
  text = text.substr(1, text.size() - 2);
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view second = text.substr(comma + 1);
  while (!second.empty() && second.front() == ' ') second.remove_prefix(1);
  const std::optional<double> latitude = ReadNumber(text.substr(0, comma));
  const std::optional<double> longitude = ReadNumber(second);
  if (!latitude || !longitude) return std::nullopt;
  // For the example above, 0.5873033 * 57.29578 gives about 33.65 and -1.4736397 gives about
  // -84.43334.
  constexpr double kDegrees = 180 / std::numbers::pi;
  return std::make_pair(*latitude * kDegrees, *longitude * kDegrees);
}

std::string Degrees(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::fixed, 6);
  std::string text(buffer, result.ptr);
  // Six decimals are always written, so a point stops the trimming before the whole part:
  // "100.000000" becomes "100." and then "100".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  // A tiny negative value such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0".
  return text == "-0" ? "0" : text;
}

}  // namespace

std::vector<Waypoint> AirportsJsonWaypoints(std::string_view json) {
  const nlohmann::json airports = nlohmann::json::parse(json);
  if (!airports.is_array()) {
    throw std::runtime_error("airports.json is not a list of airports");
  }
  constexpr std::pair<const char*, CodeSource> kCodes[] = {
      {"ident", CodeSource::kAirportIdent},
      {"gps_code", CodeSource::kAirportGpsCode},
      {"iata_code", CodeSource::kAirportIataCode},
      {"local_code", CodeSource::kAirportLocalCode},
  };
  std::vector<Waypoint> waypoints;
  for (const nlohmann::json& airport : airports) {
    if (!airport.is_object()) continue;
    const std::optional<double> latitude = JsonNumber(airport, "latitude_deg");
    const std::optional<double> longitude =
        JsonNumber(airport, "longitude_deg");
    if (!latitude || !longitude) continue;
    // One airport can add up to four waypoints at the same position, often with equal codes;
    // SelectWaypoints removes the repeats.
    for (const auto& [key, source] : kCodes) {
      AddWaypoint(JsonText(airport, key), *latitude, *longitude, source,
                  waypoints);
    }
  }
  return waypoints;
}

std::vector<Waypoint> WeatherUtilWaypoints(std::string_view stations,
                                           std::string_view airports) {
  std::vector<Waypoint> waypoints;
  std::unordered_map<std::string, std::pair<double, double>> located;
  for (const auto& [name, fields] : ReadSections(stations)) {
    const auto location = fields.find("location");
    if (location == fields.end()) continue;
    const auto degrees = RadiansLocation(location->second);
    if (!degrees) continue;
    // Stored under the name as written, before the code check, so an airport can still find a
    // station whose own name is refused as a code.
    located[name] = *degrees;
    AddWaypoint(name, degrees->first, degrees->second,
                CodeSource::kWeatherStation, waypoints);
  }
  // This pass needs the finished position table, so the stations must be read first.
  for (const auto& [name, fields] : ReadSections(airports)) {
    const auto station = fields.find("station");
    if (station == fields.end()) continue;
    const auto position = located.find(station->second);
    if (position == located.end()) continue;
    AddWaypoint(name, position->second.first, position->second.second,
                CodeSource::kWeatherAirport, waypoints);
  }
  return waypoints;
}

std::vector<Waypoint> SelectWaypoints(std::vector<Waypoint> candidates,
                                      size_t limit) {
  // Compares the enumerators by their declaration order, so reordering CodeSource changes which
  // source wins. Stability keeps the earlier candidate ahead within one source.
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const Waypoint& a, const Waypoint& b) { return a.source < b.source; });
  std::vector<Waypoint> chosen;
  std::unordered_set<std::string> seen;
  for (Waypoint& candidate : candidates) {
    // Tested before adding, so a limit of 0 gives an empty list. Repeats skipped below do not use
    // up a place.
    if (chosen.size() == limit) break;
    // The set keeps its own copy of the code, so moving the candidate afterwards leaves the
    // duplicate check intact.
    if (!seen.insert(candidate.code).second) continue;
    chosen.push_back(std::move(candidate));
  }
  // Codes are unique by now, so an unstable sort still gives one fixed order. Digits come before
  // letters and "AB" before "ABC".
  std::sort(
      chosen.begin(), chosen.end(),
      [](const Waypoint& a, const Waypoint& b) { return a.code < b.code; });
  return chosen;
}

std::string FormatWaypointList(const std::vector<Waypoint>& waypoints) {
  std::string text;
  for (const Waypoint& waypoint : waypoints) {
    text += waypoint.code + "," + Degrees(waypoint.latitude) + "," +
            Degrees(waypoint.longitude) + "\r\n";
  }
  return text;
}

}  // namespace vantrel::wptgen
