/*
 * Keeps the scroll rate, check box state and check interval as three lines of text, in that fixed
 * order. Reading fills the caller's settings line by line; writing formats the same order and
 * replaces the file only when its content differs. Separate checks repair a rate or word the
 * reason it is refused.
 */
#include "shell/program_settings.h"

#include <system_error>
#include <vector>

#include "core/numbers.h"
#include "core/text_lines.h"

namespace vantrel {

namespace {

constexpr int16_t kSavedCheckIntervalWhenUnset = 30;
constexpr int16_t kLowestRate = 1;
constexpr int16_t kHighestRate = 20;

bool IsCheckBoxState(int16_t value) { return value >= 0 && value <= 2; }

}  // namespace

bool ReadProgramSettings(const std::filesystem::path& file,
                         ProgramSettings& settings) {
  std::error_code error;
  // A missing file counts as success and leaves the caller's values standing; only a failed lookup
  // returns false.
  if (!std::filesystem::exists(file, error)) return !error;
  const std::optional<std::string> text = ReadWholeFile(file);
  if (!text) return false;
  LineReader lines(*text, LineEnds::kCrOrCrLf);

  const std::optional<std::string_view> rate = lines.Next();
  if (!rate) return false;
  settings.scroll_rate = std::string(*rate);

  const std::optional<std::string_view> optimize = lines.Next();
  // Parsed into a copy, so a state such as 3 is refused without reaching settings, though the rate
  // above is already stored.
  int16_t state = settings.optimize;
  if (!optimize || !ReadInto(*optimize, state) || !IsCheckBoxState(state)) {
    return false;
  }
  settings.optimize = state;

  const std::optional<std::string_view> interval = lines.Next();
  return interval && ReadInto(*interval, settings.CheckInterval);
}

std::string FormatProgramSettings(const ProgramSettings& settings) {
  const int16_t interval = settings.CheckInterval == 0
                               ? kSavedCheckIntervalWhenUnset
                               : settings.CheckInterval;
  return settings.scroll_rate + "\r\n" + std::to_string(settings.optimize) +
         "\r\n" + std::to_string(interval) + "\r\n";
}

std::optional<std::string> WriteProgramSettings(
    const std::filesystem::path& file, const ProgramSettings& settings) {
  const std::string content = FormatProgramSettings(settings);
  if (ReadWholeFile(file) == content) return std::nullopt;
  std::string why;
  if (!WriteFileReplacing(file, content, &why)) {
    return "The settings could not be saved to " + file.string() + ": " + why;
  }
  return std::nullopt;
}

std::string RepairScrollRate(std::string_view text) {
  int16_t rate = 0;
  // Only the lower bound is repaired: 0 becomes the default, while 25 stays and is refused by
  // ScrollRateProblem.
  if (!ReadInto(text, rate) || rate < kLowestRate) return kDefaultScrollRate;
  return std::string(text);
}

std::optional<std::string> ScrollRateProblem(std::string_view text) {
  if (text.empty()) return "Please enter a value!";
  const std::optional<double> rate = ReadNumber(text);
  if (!rate || *rate < kLowestRate || *rate > kHighestRate) {
    return "Only enter values from 1 to 20";
  }
  return std::nullopt;
}

}  // namespace vantrel
