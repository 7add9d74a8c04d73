// The download schedule: which link to fetch, whether fetching on a schedule
// is on, and the minutes counted towards the next fetch.
//
// The main window's one-minute timer calls CountMinute on every tick; the
// buttons of the download window call the others. Nothing here waits or
// reads a clock, so a test drives the schedule tick by tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

struct DownloadState {
  int16_t SelectedLink = -1;  // the list entry to fetch
  bool AutoDownload = false;  // fetching on a schedule
  int16_t MinuteCounter = 0;  // minutes since activation or the last reset
};

// Counts one tick of the minute timer. True when the tick calls for a fetch;
// the count then starts again from 0, so the schedule fetches once every
// `check_interval` minutes. The count never passes the largest 16-bit value.
bool CountMinute(DownloadState& state, int16_t check_interval);

// A scheduled fetch that was refused (a load or another download ran) has
// not used up its count: the count stays at the interval, so the next tick
// tries again. Nothing when the schedule was switched off meanwhile.
void KeepCountOfRefusedFetch(DownloadState& state, int16_t check_interval);

// "Activate": fetch `selected_link` every `check_interval` minutes from now on,
// the interval read from the interval box; an empty box or one that is not a
// number keeps the previous interval. An interval outside 15 to 90 minutes
// is never scheduled (a schedule of every minute would hammer the weather
// service): nothing changes, and the message for the user is returned.
std::optional<std::string_view> ActivateSchedule(DownloadState& state,
                                                 int16_t selected_link,
                                                 std::string_view interval_text,
                                                 int16_t& check_interval);

// "Deactivate": no more scheduled fetches.
void DeactivateSchedule(DownloadState& state);

// "Reset Timer": the next scheduled fetch a whole interval from now.
void ResetMinuteCounter(DownloadState& state);

// The interval box's text as a number of minutes, or nothing when it is empty,
// holds anything but digits or does not fit a 16-bit integer.
std::optional<int16_t> ReadInterval(std::string_view text);

// Why the interval box's value cannot be kept when it loses the focus, or
// nothing when it can.
std::optional<std::string_view> IntervalProblem(std::string_view text);

}  // namespace vantrel
