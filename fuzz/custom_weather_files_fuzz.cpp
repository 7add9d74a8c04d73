// Fuzz target for the override files temps.txt and winds.txt. The first byte
// of the input says which of the two are in the scratch folder (bit 0
// temps.txt, bit 1 winds.txt: "3" for both); the rest is temps.txt up to the
// first NUL byte and winds.txt after it.
//
// What must hold: each file counts whole or not at all, and on its own, so a
// group's values are either all those of its file's lines (ended at LF, CR LF
// or CR, a byte-order mark, blanks and tabs around the number aside; each in
// its range), with its flag set, or all as they were, with the flag as it
// was; the notice is asked for exactly when a file is in use, and a problem
// is told for each file that failed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/numbers.h"
#include "fuzz_support.h"
#include "program/custom_weather_files.h"
#include "simweather/custom_weather.h"

namespace {

using vantrel::CustomWeather;
using vantrel::fuzzing::Check;
using vantrel::fuzzing::SettingsFileLines;
using vantrel::fuzzing::Unpadded;

constexpr long kLowest16 = INT16_MIN;
constexpr long kHighest16 = INT16_MAX;
constexpr long kHighest32 = INT32_MAX;

// Line `index` of `lines` into `value` when it is a number from `lowest` to
// `highest`.
template <typename Int>
bool Take(const std::vector<std::string_view>& lines, size_t index, Int& value,
          long lowest, long highest) {
  Int read = 0;
  if (!vantrel::ReadInto(Unpadded(lines[index]), read) || read < lowest ||
      read > highest) {
    return false;
  }
  value = read;
  return true;
}

bool ReadTemps(std::string_view text, CustomWeather& expected) {
  const std::vector<std::string_view> lines = SettingsFileLines(text, 6);
  return lines.size() == 6 &&
         Take(lines, 0, expected.CustomT1Deg, kLowest16, kHighest16) &&
         Take(lines, 1, expected.CustomT1Alt, 0, kHighest32) &&
         Take(lines, 2, expected.CustomT2Deg, kLowest16, kHighest16) &&
         Take(lines, 3, expected.CustomT2Alt, 0, kHighest32) &&
         Take(lines, 4, expected.CustomT3Deg, kLowest16, kHighest16) &&
         Take(lines, 5, expected.CustomT3Alt, 0, kHighest32);
}

// Speeds not negative, directions 0 to 360.
bool ReadWinds(std::string_view text, CustomWeather& expected) {
  const std::vector<std::string_view> lines = SettingsFileLines(text, 7);
  return lines.size() == 7 &&
         Take(lines, 0, expected.CustomW0SpdLimit, 0, kHighest16) &&
         Take(lines, 1, expected.CustomW1Spd, 0, kHighest16) &&
         Take(lines, 2, expected.CustomW1Dir, 0, 360) &&
         Take(lines, 3, expected.CustomW2Spd, 0, kHighest16) &&
         Take(lines, 4, expected.CustomW2Dir, 0, 360) &&
         Take(lines, 5, expected.CustomW3Spd, 0, kHighest16) &&
         Take(lines, 6, expected.CustomW3Dir, 0, 360);
}

bool SameTemps(const CustomWeather& a, const CustomWeather& b) {
  return a.CustomT1Deg == b.CustomT1Deg && a.CustomT1Alt == b.CustomT1Alt &&
         a.CustomT2Deg == b.CustomT2Deg && a.CustomT2Alt == b.CustomT2Alt &&
         a.CustomT3Deg == b.CustomT3Deg && a.CustomT3Alt == b.CustomT3Alt &&
         a.CustomTempInUse == b.CustomTempInUse;
}

bool SameWinds(const CustomWeather& a, const CustomWeather& b) {
  return a.CustomW0SpdLimit == b.CustomW0SpdLimit &&
         a.CustomW1Spd == b.CustomW1Spd && a.CustomW1Dir == b.CustomW1Dir &&
         a.CustomW2Spd == b.CustomW2Spd && a.CustomW2Dir == b.CustomW2Dir &&
         a.CustomW3Spd == b.CustomW3Spd && a.CustomW3Dir == b.CustomW3Dir &&
         a.CustomWindInUse == b.CustomWindInUse;
}

// A bool left holding another byte than 0 or 1 is undefined to use.
bool IsBool(const bool& flag) {
  unsigned char byte = 0;
  std::memcpy(&byte, &flag, 1);
  return byte <= 1;
}

void PutOrRemove(const std::filesystem::path& file, bool present,
                 std::string_view text) {
  if (present) {
    vantrel::fuzzing::WriteFile(file, text);
  } else {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vantrel::fuzzing::ScratchFolder folder("custom_weather_files");
  if (size == 0) return 0;
  const bool temps_present = (data[0] & 1) != 0;
  const bool winds_present = (data[0] & 2) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const size_t cut = rest.find('\0');
  const std::string_view temps = rest.substr(0, cut);
  const std::string_view winds =
      cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  PutOrRemove(folder.path() / vantrel::kCustomTempsFileName, temps_present,
              temps);
  PutOrRemove(folder.path() / vantrel::kCustomWindsFileName, winds_present,
              winds);

  // Values other than the defaults, so that a value left untaken shows.
  CustomWeather before;
  before.CustomT1Deg = -1;
  before.CustomT1Alt = -2;
  before.CustomT2Deg = -3;
  before.CustomT2Alt = -4;
  before.CustomT3Deg = -5;
  before.CustomT3Alt = -6;
  before.CustomW0SpdLimit = -7;
  before.CustomW1Spd = -8;
  before.CustomW1Dir = -9;
  before.CustomW2Spd = -10;
  before.CustomW2Dir = -11;
  before.CustomW3Spd = -12;
  before.CustomW3Dir = -13;
  CustomWeather custom = before;
  const vantrel::CustomWeatherFiles read =
      vantrel::ReadCustomWeather(folder.path(), custom);
  Check(IsBool(custom.CustomTempInUse) && IsBool(custom.CustomWindInUse));

  // The same values read here line by line, in the files' order.
  CustomWeather expected = before;
  const bool temps_read = temps_present && ReadTemps(temps, expected);
  expected.CustomTempInUse = temps_read;
  const bool winds_read = winds_present && ReadWinds(winds, expected);
  expected.CustomWindInUse = winds_read;

  Check(custom.CustomTempInUse == temps_read);
  Check(SameTemps(custom, temps_read ? expected : before));
  Check(custom.CustomWindInUse == winds_read);
  Check(SameWinds(custom, winds_read ? expected : before));
  Check(read.show_notice == (temps_read || winds_read));
  const size_t failed = (temps_present && !temps_read ? 1 : 0) +
                        (winds_present && !winds_read ? 1 : 0);
  Check(read.problems.size() == failed);
  return 0;
}
