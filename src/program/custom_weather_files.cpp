#include "program/custom_weather_files.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/settings_file.h"
#include "core/text_lines.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string_view>;

// One line of an override file: its number, the value it goes into, and the
// range that value may take.
template <typename Int>
struct LineRule {
  int line;
  Int CustomWeather::*value;
  Int lowest;
  Int highest;
};

constexpr int16_t kLowestDegrees = std::numeric_limits<int16_t>::min();
constexpr int16_t kHighestDegrees = std::numeric_limits<int16_t>::max();
constexpr int32_t kHighestAltitude = std::numeric_limits<int32_t>::max();
constexpr int16_t kHighestSpeed = std::numeric_limits<int16_t>::max();
constexpr int16_t kHighestDirection = 360;

// Temperatures in degrees Fahrenheit, altitudes in feet, taken in this order.
constexpr LineRule<int16_t> kTempDegrees[] = {
    {1, &CustomWeather::CustomT1Deg, kLowestDegrees, kHighestDegrees},
    {3, &CustomWeather::CustomT2Deg, kLowestDegrees, kHighestDegrees},
    {5, &CustomWeather::CustomT3Deg, kLowestDegrees, kHighestDegrees},
};
constexpr LineRule<int32_t> kTempAltitudes[] = {
    {2, &CustomWeather::CustomT1Alt, 0, kHighestAltitude},
    {4, &CustomWeather::CustomT2Alt, 0, kHighestAltitude},
    {6, &CustomWeather::CustomT3Alt, 0, kHighestAltitude},
};
// Speeds in knots, directions in degrees, taken in this order.
constexpr LineRule<int16_t> kWindLines[] = {
    {1, &CustomWeather::CustomW0SpdLimit, 0, kHighestSpeed},
    {3, &CustomWeather::CustomW1Dir, 0, kHighestDirection},
    {2, &CustomWeather::CustomW1Spd, 0, kHighestSpeed},
    {5, &CustomWeather::CustomW2Dir, 0, kHighestDirection},
    {4, &CustomWeather::CustomW2Spd, 0, kHighestSpeed},
    {7, &CustomWeather::CustomW3Dir, 0, kHighestDirection},
    {6, &CustomWeather::CustomW3Spd, 0, kHighestSpeed},
};

// How one file went: not there, read into its values, or not used.
struct FileState {
  enum Kind { kMissing, kRead, kFailed };
  Kind kind = kMissing;
  SettingsProblem problem;  // for kFailed
};

// Anything by the name counts as there, a link to nothing too: only what is
// not there at all leaves its overrides off without a word.
bool IsThere(const fs::path& file) {
  std::error_code error;
  return fs::exists(fs::symlink_status(file, error));
}

// The first `count` lines of the file, or why it cannot be read or has
// fewer. `text` keeps the bytes the lines point into.
Result<Lines> FirstLines(const fs::path& file, size_t count,
                         std::string& text) {
  Result<std::string> content = ReadWholeFile(file);
  if (!content.ok()) return Error(content.error());
  text = std::move(content).value();
  Lines lines;
  SettingsLineReader reader(text);
  while (lines.size() < count) {
    const std::optional<std::string_view> line = reader.Next();
    if (!line) {
      return Error(lines.empty()
                       ? std::string("it is empty")
                       : "it has " + std::to_string(lines.size()) +
                             (lines.size() == 1 ? " line, " : " lines, ") +
                             std::to_string(count) + " are needed");
    }
    lines.push_back(*line);
  }
  return lines;
}

// Each line of `rules` into its value, in the rules' order; the first line
// that cannot be used ends it, and is what is handed back.
template <typename Int, size_t kCount>
std::optional<SettingsProblem> TakeLines(const Lines& lines,
                                         const LineRule<Int> (&rules)[kCount],
                                         CustomWeather& read) {
  for (const LineRule<Int>& rule : rules) {
    const Result<Int> value = ReadSettingNumber(
        lines[static_cast<size_t>(rule.line - 1)], rule.lowest, rule.highest);
    if (!value.ok()) return SettingsProblem{rule.line, value.error(), {}};
    read.*rule.value = value.value();
  }
  return std::nullopt;
}

// An override file of `count` lines, read by `take` into a copy of the
// values, which replaces `custom` only when every line was taken.
template <typename Take>
FileState ReadOverrides(const fs::path& file, size_t count,
                        CustomWeather& custom, Take take) {
  if (!IsThere(file)) return {};
  std::string text;
  const Result<Lines> lines = FirstLines(file, count, text);
  if (!lines.ok()) return {FileState::kFailed, {0, lines.error(), {}}};
  CustomWeather read = custom;
  if (std::optional<SettingsProblem> problem = take(lines.value(), read)) {
    return {FileState::kFailed, std::move(*problem)};
  }
  custom = read;
  return {FileState::kRead, {}};
}

FileState ReadTemps(const fs::path& file, CustomWeather& custom) {
  return ReadOverrides(
      file, 6, custom, [](const Lines& lines, CustomWeather& read) {
        read.CustomTempInUse = true;
        std::optional<SettingsProblem> problem =
            TakeLines(lines, kTempDegrees, read);
        return problem ? problem : TakeLines(lines, kTempAltitudes, read);
      });
}

FileState ReadWinds(const fs::path& file, CustomWeather& custom) {
  return ReadOverrides(file, 7, custom,
                       [](const Lines& lines, CustomWeather& read) {
                         read.CustomWindInUse = true;
                         return TakeLines(lines, kWindLines, read);
                       });
}

// Adds the failure of `state`, if any, to `read`; true when the file is in
// use.
bool Note(const FileState& state, const fs::path& file, const char* group,
          CustomWeatherFiles& read) {
  if (state.kind == FileState::kFailed) {
    SettingsProblem problem = state.problem;
    problem.consequence = std::string("the ") + group + " overrides are off";
    read.problems.push_back(Describe(file, problem));
  }
  return state.kind == FileState::kRead;
}

}  // namespace

CustomWeatherFiles ReadCustomWeather(const fs::path& folder,
                                     CustomWeather& custom) {
  const fs::path temps = folder / kCustomTempsFileName;
  const fs::path winds = folder / kCustomWindsFileName;
  CustomWeatherFiles read;
  const bool temps_in_use =
      Note(ReadTemps(temps, custom), temps, "temperature", read);
  const bool winds_in_use = Note(ReadWinds(winds, custom), winds, "wind", read);
  read.show_notice = temps_in_use || winds_in_use;
  return read;
}

bool LoadCustomWeather(const fs::path& folder, CustomWeather& custom) {
  return ReadCustomWeather(folder, custom).show_notice;
}

}  // namespace vantrel
