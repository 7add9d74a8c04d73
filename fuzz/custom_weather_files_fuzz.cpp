// Fuzz target for the override files temps.txt and winds.txt. The first byte
// of the input says which of the two are in the scratch folder (bit 0
// temps.txt, bit 1 winds.txt: "3" for both); the rest is temps.txt up to the
// first NUL byte and winds.txt after it.
//
// What must hold: each file counts whole or not at all, so a group's values
// are either all those of its file's lines (ended at LF, CR LF or CR, blanks
// and tabs around the number aside), with its flag set, or all as they were,
// with the flag as it was; a failing temps.txt leaves winds.txt unread; the
// notice is asked for exactly when a file was there and none failed, and a
// problem is told exactly when one failed.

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
using vantrel::fuzzing::NewlineLines;

std::string_view Unpadded(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// Reads every line into its value, in the file's order of lines; false when
// the file has too few lines or one does not fit.
template <typename... Values>
bool ReadAll(std::string_view text, Values&... values) {
  const std::vector<std::string_view> lines =
      NewlineLines(text, sizeof...(values));
  if (lines.size() < sizeof...(values)) return false;
  size_t line = 0;
  return (vantrel::ReadInto(Unpadded(lines[line++]), values) && ...);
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
  const bool temps_read =
      temps_present &&
      ReadAll(temps, expected.CustomT1Deg, expected.CustomT1Alt,
              expected.CustomT2Deg, expected.CustomT2Alt, expected.CustomT3Deg,
              expected.CustomT3Alt);
  expected.CustomTempInUse = temps_read;
  const bool winds_tried = !temps_present || temps_read;
  const bool winds_read =
      winds_tried && winds_present &&
      ReadAll(winds, expected.CustomW0SpdLimit, expected.CustomW1Spd,
              expected.CustomW1Dir, expected.CustomW2Spd, expected.CustomW2Dir,
              expected.CustomW3Spd, expected.CustomW3Dir);
  expected.CustomWindInUse = winds_read;

  Check(custom.CustomTempInUse == temps_read);
  Check(SameTemps(custom, temps_read ? expected : before));
  Check(custom.CustomWindInUse == winds_read);
  Check(SameWinds(custom, winds_read ? expected : before));
  const bool failed = (temps_present && !temps_read) ||
                      (winds_tried && winds_present && !winds_read);
  Check(read.show_notice == ((temps_present || winds_present) && !failed));
  Check(read.problem.empty() == !failed);
  return 0;
}
