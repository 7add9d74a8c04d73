/*
 * Keeps the download schedule as plain arithmetic on a DownloadState and an interval that the
 * caller owns. CountMinute says when a fetch is due, and KeepCountOfRefusedFetch refills the count
 * it cleared if that fetch was refused. ActivateSchedule and IntervalProblem share ReadInterval
 * and one range, but only the first falls back on the previous interval.
 */
#include "download/schedule.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace vantrel {

namespace {

constexpr int16_t kFewestMinutes = 15;
constexpr int16_t kMostMinutes = 90;
constexpr std::string_view kNoValueText = "Please enter a value!";
constexpr std::string_view kOutOfRangeText = "Only enter values from 15 to 90";

}  // namespace

bool CountMinute(DownloadState& state, int16_t check_interval) {
  if (!state.AutoDownload) return false;
  // Without this stop, 32767 would wrap to a negative count.
  if (state.MinuteCounter < std::numeric_limits<int16_t>::max()) {
    ++state.MinuteCounter;
  }
  if (state.MinuteCounter < check_interval) return false;
  state.MinuteCounter = 0;
  return true;
}

void KeepCountOfRefusedFetch(DownloadState& state, int16_t check_interval) {
  if (!state.AutoDownload) return;
  // With an interval of 30, the count goes from 0 back to 30; the next tick makes it 31, which is
  // due.
  state.MinuteCounter = std::max(state.MinuteCounter, check_interval);
}

std::optional<std::string_view> ActivateSchedule(DownloadState& state,
                                                 int16_t selected_link,
                                                 std::string_view interval_text,
                                                 int16_t& check_interval) {
  // With a previous interval of 30, "abc" gives 30 and passes, while "5" is refused. The range
  // test precedes every assignment, so a refusal changes nothing.
  const int16_t minutes = ReadInterval(interval_text).value_or(check_interval);
  if (minutes < kFewestMinutes || minutes > kMostMinutes) {
    return interval_text.empty() ? kNoValueText : kOutOfRangeText;
  }
  state.SelectedLink = selected_link;
  state.AutoDownload = true;
  state.MinuteCounter = 0;
  check_interval = minutes;
  return std::nullopt;
}

void DeactivateSchedule(DownloadState& state) {
  state.AutoDownload = false;
  state.MinuteCounter = 0;
}

void ResetMinuteCounter(DownloadState& state) { state.MinuteCounter = 0; }

std::optional<int16_t> ReadInterval(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int16_t minutes = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, minutes);
  // from_chars accepts a leading number, so "15x" is caught by `stop`; "40000" sets `error`, and
  // "-0" needs the sign test.
  if (error != std::errc() || stop != end || text.front() == '-') {
    return std::nullopt;
  }
  return minutes;
}

std::optional<std::string_view> IntervalProblem(std::string_view text) {
  if (text.empty()) return kNoValueText;
  const std::optional<int16_t> minutes = ReadInterval(text);
  if (!minutes || *minutes < kFewestMinutes || *minutes > kMostMinutes) {
    return kOutOfRangeText;
  }
  return std::nullopt;
}

}  // namespace vantrel
