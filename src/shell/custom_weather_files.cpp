/*
 * Two small text files of override values are read into one CustomWeather, with a fixed meaning
 * for each line position. The temperatures come first and then the winds, both along the same
 * path: check that the file exists, split its text into lines, parse the numbers into a copy, and
 * assign the copy back once all of them parsed. FileState keeps an absent file, which is
 * acceptable, apart from a bad one, which ends the load.
 */
#include "shell/custom_weather_files.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/numbers.h"
#include "core/text_lines.h"

namespace vantrel {

namespace {

enum class FileState { kMissing, kRead, kFailed };

// The first `count` lines of the file, or nothing when it has fewer or
// cannot be read. `text` keeps the bytes the lines point into.
std::optional<std::vector<std::string_view>> FirstLines(
    const std::filesystem::path& file, size_t count, std::string& text) {
  std::optional<std::string> content = ReadWholeFile(file);
  if (!content) return std::nullopt;
  // The text moves into the caller's string before any line is cut, since the views point into its
  // buffer; the caller must keep that string alive while it uses them.
  text = std::move(*content);
  std::vector<std::string_view> lines;
  LineReader reader(text, LineEnds::kCrOrCrLf);
  while (lines.size() < count) {
    const std::optional<std::string_view> line = reader.Next();
    if (!line) return std::nullopt;
    lines.push_back(*line);
  }
  return lines;
}

bool Exists(const std::filesystem::path& file) {
  // With an error code passed in, a failed lookup gives false instead of throwing, so such a file
  // counts as missing.
  std::error_code error;
  return std::filesystem::exists(file, error);
}

FileState ReadTemps(const std::filesystem::path& file, CustomWeather& custom) {
  if (!Exists(file)) return FileState::kMissing;
  std::string text;
  const auto lines = FirstLines(file, 6, text);
  if (!lines) return FileState::kFailed;
  // Parsing goes into a copy, so a bad fourth line cannot leave three new values in `custom`.
  CustomWeather read = custom;
  const std::vector<std::string_view>& l = *lines;
  if (!ReadInto(l[0], read.CustomT1Deg) || !ReadInto(l[2], read.CustomT2Deg) ||
      !ReadInto(l[4], read.CustomT3Deg) || !ReadInto(l[1], read.CustomT1Alt) ||
      !ReadInto(l[3], read.CustomT2Alt) || !ReadInto(l[5], read.CustomT3Alt)) {
    return FileState::kFailed;
  }
  read.CustomTempInUse = true;
  custom = read;
  return FileState::kRead;
}

FileState ReadWinds(const std::filesystem::path& file, CustomWeather& custom) {
  if (!Exists(file)) return FileState::kMissing;
  std::string text;
  const auto lines = FirstLines(file, 7, text);
  if (!lines) return FileState::kFailed;
  CustomWeather read = custom;
  const std::vector<std::string_view>& l = *lines;
  // After the limit in l[0], speed comes before direction: layer 1 takes its speed from l[1] and
  // its direction from l[2].
  if (!ReadInto(l[0], read.CustomW0SpdLimit) ||
      !ReadInto(l[2], read.CustomW1Dir) || !ReadInto(l[1], read.CustomW1Spd) ||
      !ReadInto(l[4], read.CustomW2Dir) || !ReadInto(l[3], read.CustomW2Spd) ||
      !ReadInto(l[6], read.CustomW3Dir) || !ReadInto(l[5], read.CustomW3Spd)) {
    return FileState::kFailed;
  }
  read.CustomWindInUse = true;
  custom = read;
  return FileState::kRead;
}

}  // namespace

bool LoadCustomWeather(const std::filesystem::path& folder,
                       CustomWeather& custom) {
  const FileState temps = ReadTemps(folder / kCustomTempsFileName, custom);
  if (temps == FileState::kFailed) return false;
  const FileState winds = ReadWinds(folder / kCustomWindsFileName, custom);
  // Temperatures stored by the step above stay in use even when the winds fail here.
  if (winds == FileState::kFailed) return false;
  return temps == FileState::kRead || winds == FileState::kRead;
}

}  // namespace vantrel
