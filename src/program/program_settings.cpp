/*
 * Reads three settings, one per line, from a text file and writes them back in the same order:
 * scroll rate, optimize, check interval. Reading is forgiving line by line: a line that is missing
 * or out of range leaves its member of the caller's settings as it was and adds one message, while
 * the other lines still count. Since kept values are whatever the caller passed in, the settings
 * must hold their defaults before the read. Writing goes through one formatter, whose result is
 * also compared with the file so that unchanged settings cause no write.
 */
#include "program/program_settings.h"

#include <system_error>

#include "core/file_replacement.h"
#include "core/numbers.h"
#include "core/settings_file.h"
#include "core/text_lines.h"

namespace vantrel {

namespace {

constexpr int16_t kLowestRate = 1;
constexpr int16_t kHighestRate = 20;
constexpr int16_t kShortestInterval = 15;
constexpr int16_t kLongestInterval = 90;

bool IsSavedInterval(int16_t minutes) {
  return minutes >= kShortestInterval && minutes <= kLongestInterval;
}

// What the program runs with when a line keeps its value, in a message.
std::string InUse(int line, const ProgramSettings& settings) {
  switch (line) {
    case 1:
      return settings.scroll_rate + " is used";
    case 2:
      return std::to_string(settings.optimize) + " is used";
    default:
      // An interval of 0 means none is set, so the message names the default in its place.
      return std::to_string(settings.CheckInterval == 0
                                ? kDefaultCheckInterval
                                : settings.CheckInterval) +
             " is used";
  }
}

// Takes line `number` into `settings`, or says why it cannot be used.
Result<void> TakeLine(int number, std::string_view line,
                      ProgramSettings& settings) {
  if (number == 1) {
    const Result<int16_t> rate =
        ReadSettingNumber(line, kLowestRate, kHighestRate);
    if (!rate.ok()) return Error(rate.error());
    // The box shows the rate as the ticker reads it: a whole number.
    settings.scroll_rate = std::to_string(rate.value());
    return {};
  }
  if (number == 2) {
    // What a check box of the design could take: off, on and grey.
    const Result<int16_t> state = ReadSettingNumber<int16_t>(line, 0, 2);
    if (!state.ok()) return Error(state.error());
    // The grey state is folded into on: 2 in the file becomes 1 here, and 1 is what a later save
    // writes.
    settings.optimize = state.value() != 0 ? 1 : 0;
    return {};
  }
  // Zero has to be taken before the range check, which starts at 15 and would refuse it.
  int16_t unset = -1;
  if (ReadInto(line, unset) && unset == 0) {
    settings.CheckInterval = 0;
    return {};
  }
  const Result<int16_t> minutes =
      ReadSettingNumber(line, kShortestInterval, kLongestInterval);
  if (!minutes.ok()) return Error(minutes.error());
  settings.CheckInterval = minutes.value();
  return {};
}

}  // namespace

std::vector<std::string> ReadProgramSettings(const std::filesystem::path& file,
                                             ProgramSettings& settings) {
  constexpr const char* kDefaultsKept = "every setting keeps its default";
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    // No error here means the file is simply absent, which is no problem to report; an error means
    // its presence could not be determined.
    if (!error) return {};
    return {Describe(
        file, {0, "cannot look for it: " + error.message(), kDefaultsKept})};
  }
  const Result<std::string> text = ReadWholeFile(file);
  if (!text.ok()) {
    return {
        Describe(file, {0, "cannot read it: " + text.error(), kDefaultsKept})};
  }
  std::vector<SettingsProblem> problems;
  SettingsLineReader lines(text.value());
  for (int number = 1; number <= 3; ++number) {
    const std::optional<std::string_view> line = lines.Next();
    const Result<void> taken = line
                                   ? TakeLine(number, *line, settings)
                                   : Result<void>(Error("the line is missing"));
    if (!taken.ok()) {
      // TakeLine assigns only after a successful read, so InUse still sees the value that stays in
      // force.
      problems.push_back({number, taken.error(), InUse(number, settings)});
    }
  }
  return Describe(file, problems);
}

std::string FormatProgramSettings(const ProgramSettings& settings) {
  // An interval outside 15 to 90, 0 included, is written as the default, so an unset interval does
  // not survive a save and a new read.
  const int16_t interval = IsSavedInterval(settings.CheckInterval)
                               ? settings.CheckInterval
                               : kDefaultCheckInterval;
  return settings.scroll_rate + "\r\n" + std::to_string(settings.optimize) +
         "\r\n" + std::to_string(interval) + "\r\n";
}

Result<void> WriteProgramSettings(const std::filesystem::path& file,
                                  const ProgramSettings& settings) {
  const std::string content = FormatProgramSettings(settings);
  // A file that cannot be read, such as one not there yet, falls through to the write.
  if (const Result<std::string> held = ReadWholeFile(file);
      held.ok() && held.value() == content) {
    return {};
  }
  if (Result<void> written = WriteFileReplacing(file, content); !written.ok()) {
    return Error("The settings could not be saved to " + file.string() + ": " +
                 written.error());
  }
  return {};
}

Result<void> CheckScrollRate(std::string_view text) {
  if (text.empty()) return Error("Please enter a value!");
  const std::optional<double> rate = ReadNumber(text);
  if (!rate || *rate < kLowestRate || *rate > kHighestRate) {
    return Error("Only enter values from 1 to 20");
  }
  return {};
}

}  // namespace vantrel
