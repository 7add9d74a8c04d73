/*
 * Loads three settings from a text file, formats and saves them, and vets the scroll rate as a
 * separate matter. Reading keeps the rate line as plain text without judging it; RepairScrollRate
 * and CheckScrollRate apply the range, the first by substituting a usable rate, the second by
 * refusing. Saving goes through FormatProgramSettings, whose line order must match the order in
 * which ReadProgramSettings takes the lines.
 */
#include "program/program_settings.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "core/file_replacement.h"
#include "core/numbers.h"
#include "core/text_lines.h"

namespace vantrel {

namespace {

constexpr int16_t kSavedCheckIntervalWhenUnset = 30;
constexpr int16_t kLowestRate = 1;
constexpr int16_t kHighestRate = 20;

// What a check box of the design could take: off, on and grey.
bool IsCheckBoxState(int16_t value) { return value >= 0 && value <= 2; }

}  // namespace

Result<void> ReadProgramSettings(const std::filesystem::path& file,
                                 ProgramSettings& settings) {
  const auto fail = [](std::string reason) { return Error(std::move(reason)); };
  std::error_code error;
  // A missing file and a failed lookup both give false here; only the error code tells them apart.
  if (!std::filesystem::exists(file, error)) {
    if (!error) return {};
    return fail("cannot look for " + file.string() + ": " + error.message());
  }
  const Result<std::string> text = ReadWholeFile(file);
  if (!text.ok()) {
    return fail("cannot read " + file.string() + ": " + text.error());
  }
  LineReader lines(text.value(), LineEnds::kCrOrCrLf);
  const std::string too_short = file.string() + " has fewer than three lines";

  const std::optional<std::string_view> rate = lines.Next();
  if (!rate) return fail(too_short);
  settings.scroll_rate = std::string(*rate);

  const std::optional<std::string_view> optimize = lines.Next();
  if (!optimize) return fail(too_short);
  // Read into a local first, so a rejected value such as 3 never reaches the settings; an accepted
  // 2 is stored as 1.
  int16_t state = settings.optimize;
  if (!ReadInto(*optimize, state) || !IsCheckBoxState(state)) {
    return fail("line 2 of " + file.string() + " is not 0, 1 or 2");
  }
  settings.optimize = state != 0 ? 1 : 0;

  const std::optional<std::string_view> interval = lines.Next();
  if (!interval) return fail(too_short);
  if (!ReadInto(*interval, settings.CheckInterval)) {
    return fail("line 3 of " + file.string() + " is not a whole number");
  }
  return {};
}

std::string FormatProgramSettings(const ProgramSettings& settings) {
  // Only the text gets the substitute: the settings passed in keep their 0, while a later read of
  // the file gives 30.
  const int16_t interval = settings.CheckInterval == 0
                               ? kSavedCheckIntervalWhenUnset
                               : settings.CheckInterval;
  return settings.scroll_rate + "\r\n" + std::to_string(settings.optimize) +
         "\r\n" + std::to_string(interval) + "\r\n";
}

Result<void> WriteProgramSettings(const std::filesystem::path& file,
                                  const ProgramSettings& settings) {
  const std::string content = FormatProgramSettings(settings);
  // A file that is missing or cannot be read does not count as equal, so it goes on to be written.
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

std::string RepairScrollRate(std::string_view text) {
  int16_t rate = 0;
  // Too low falls back and too high is clamped: "0" gives "4", "25" gives "20".
  if (!ReadInto(text, rate) || rate < kLowestRate) return kDefaultScrollRate;
  // The box shows the rate the ticker uses: a whole number, in range.
  return std::to_string(std::min(rate, kHighestRate));
}

Result<void> CheckScrollRate(std::string_view text) {
  if (text.empty()) return Error("Please enter a value!");
  const std::optional<double> rate = ReadNumber(text);
  // Compared as a double, so 20.5 is refused rather than cut to 20.
  if (!rate || *rate < kLowestRate || *rate > kHighestRate) {
    return Error("Only enter values from 1 to 20");
  }
  return {};
}

}  // namespace vantrel
