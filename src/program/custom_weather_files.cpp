#include "program/custom_weather_files.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "core/text_lines.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t";

// How one file went: not there, read into its values, or not used.
struct FileState {
  enum Kind { kMissing, kRead, kFailed };
  Kind kind = kMissing;
  std::string why;  // for kFailed
};

FileState Failed(std::string why) {
  return {FileState::kFailed, std::move(why)};
}

// Anything by the name counts as there, a link to nothing too: only what is
// not there at all leaves its overrides off without a word.
bool IsThere(const fs::path& file) {
  std::error_code error;
  return fs::exists(fs::symlink_status(file, error));
}

// The first `count` lines of the file, or why it cannot be read or has
// fewer. `text` keeps the bytes the lines point into.
Result<std::vector<std::string_view>> FirstLines(const fs::path& file,
                                                 size_t count,
                                                 std::string& text) {
  Result<std::string> content = ReadWholeFile(file);
  if (!content.ok()) return Error(content.error());
  text = std::move(content).value();
  std::vector<std::string_view> lines;
  LineReader reader(text, LineEnds::kAnyNewline);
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

// Line `index` (from 0) into `value`, or why it cannot be.
template <typename Value>
Result<void> ReadLine(const std::vector<std::string_view>& lines, size_t index,
                      Value& value) {
  const std::string_view text = Trim(lines[index], kBlanks);
  if (ReadInto(text, value)) return {};
  const std::string line = "line " + std::to_string(index + 1);
  if (text.empty()) return Error(line + " is empty");
  if (!ReadNumber(text)) {
    return Error(line + " is not a number (\"" + std::string(text) + "\")");
  }
  return Error(line + " (" + std::string(text) + ") is out of range");
}

// Each pair of a line index and a value in turn, as ReadLine reads one; the
// first line that cannot be read ends it.
template <typename Value, typename... Rest>
Result<void> ReadLines(const std::vector<std::string_view>& lines, size_t index,
                       Value& value, Rest&&... rest) {
  if (Result<void> taken = ReadLine(lines, index, value); !taken.ok()) {
    return taken;
  }
  if constexpr (sizeof...(rest) == 0) {
    return {};
  } else {
    return ReadLines(lines, std::forward<Rest>(rest)...);
  }
}

// An override file of `count` lines, read by `take` into a copy of the
// values, which replaces `custom` only when every line was taken.
template <typename Take>
FileState ReadOverrides(const fs::path& file, size_t count,
                        CustomWeather& custom, Take take) {
  if (!IsThere(file)) return {};
  std::string text;
  const Result<std::vector<std::string_view>> lines =
      FirstLines(file, count, text);
  if (!lines.ok()) return Failed(lines.error());
  CustomWeather read = custom;
  if (const Result<void> taken = take(lines.value(), read); !taken.ok()) {
    return Failed(taken.error());
  }
  custom = read;
  return {FileState::kRead, {}};
}

FileState ReadTemps(const fs::path& file, CustomWeather& custom) {
  return ReadOverrides(
      file, 6, custom, [](const auto& lines, CustomWeather& read) {
        read.CustomTempInUse = true;
        return ReadLines(lines, 0, read.CustomT1Deg, 2, read.CustomT2Deg, 4,
                         read.CustomT3Deg, 1, read.CustomT1Alt, 3,
                         read.CustomT2Alt, 5, read.CustomT3Alt);
      });
}

FileState ReadWinds(const fs::path& file, CustomWeather& custom) {
  return ReadOverrides(
      file, 7, custom, [](const auto& lines, CustomWeather& read) {
        read.CustomWindInUse = true;
        return ReadLines(lines, 0, read.CustomW0SpdLimit, 2, read.CustomW1Dir,
                         1, read.CustomW1Spd, 4, read.CustomW2Dir, 3,
                         read.CustomW2Spd, 6, read.CustomW3Dir, 5,
                         read.CustomW3Spd);
      });
}

std::string NotUsed(const char* name, const std::string& why) {
  return std::string(name) + " is not used: " + why + ".";
}

}  // namespace

CustomWeatherFiles ReadCustomWeather(const fs::path& folder,
                                     CustomWeather& custom) {
  const FileState temps = ReadTemps(folder / kCustomTempsFileName, custom);
  if (temps.kind == FileState::kFailed) {
    std::string problem = NotUsed(kCustomTempsFileName, temps.why);
    if (IsThere(folder / kCustomWindsFileName)) {
      problem +=
          std::string(" ") + kCustomWindsFileName + " was not read either.";
    }
    return {false, problem};
  }
  const FileState winds = ReadWinds(folder / kCustomWindsFileName, custom);
  if (winds.kind == FileState::kFailed) {
    return {false, NotUsed(kCustomWindsFileName, winds.why)};
  }
  return {temps.kind == FileState::kRead || winds.kind == FileState::kRead, {}};
}

bool LoadCustomWeather(const fs::path& folder, CustomWeather& custom) {
  return ReadCustomWeather(folder, custom).show_notice;
}

}  // namespace vantrel
