/*
 * Finds the station nearest the aircraft and applies its stored weather through the callbacks in
 * env_. UpdateClosestStation compares station IDs to decide whether Apply is needed. Apply records
 * the station and its weather together, once apply_weather has succeeded, so later steps compare
 * against what was really applied.
 */
#include "program/tracking_cycle.h"

#include <exception>

#include "weatherdb/report_age.h"

namespace vantrel {

namespace {

constexpr size_t kIdLength = 4;

std::string_view FirstFour(std::string_view text) {
  return text.substr(0, kIdLength);
}

}  // namespace

Result<void> TrackingCycle::UpdateClosestStation(TrackingStep step) {
  double latitude = 0;
  double longitude = 0;
  // Open reports failure through its result, while a TessmetError thrown in this block is caught
  // below; both clear the Closest line.
  try {
    if (const Result<void> opened = env_.tessmet.Open(); !opened.ok()) {
      return FailWithoutStation(opened.error());
    }
    latitude = env_.tessmet.get_curr_lat();
    longitude = env_.tessmet.get_curr_lon();
  } catch (const TessmetError& error) {
    return FailWithoutStation(error.what());
  }

  const std::string found =
      FindClosestStation(env_.stations, latitude, longitude, env_.frontend);
  if (found.empty()) return FailWithoutStation(kNoStationFound);
  const std::optional<int64_t> report_time = env_.report_time(FirstFour(found));
  const std::string caption = CaptionWithReportTime(found, report_time);
  // Only the IDs are compared, as the caption may carry a report time. Before the first switch
  // current_station_ is empty, so a found station counts as new.
  if (FirstFour(caption) != FirstFour(current_station_)) {
    env_.frontend.ShowStatus(kSwitchingStations);
    if (Result<void> applied = Apply(caption, false); !applied.ok()) {
      return applied;
    }
  } else if (step == TrackingStep::kAfterLoad) {
    if (Result<void> applied = Apply(caption, true); !applied.ok()) {
      return applied;
    }
  }
  // Apply may return without showing the caption, and a tick at the same station skips it.
  env_.show_closest(caption);
  // Comes last, so the warning replaces "Switching stations".
  if (const std::string warning =
          OldReportWarning(current_station_, report_time, env_.now());
      !warning.empty()) {
    env_.frontend.ShowStatus(warning);
  }
  return {};
}

Result<void> TrackingCycle::Apply(const std::string& caption,
                                  bool unless_unchanged) {
  const std::string_view id = FirstFour(caption);
  Result<StationWeather> weather = env_.read_weather(id);
  if (!weather.ok()) return Fail(weather.error());
  // An empty applied_ never equals a weather, so nothing is skipped before the first apply.
  if (unless_unchanged && applied_ == weather.value()) return {};
  if (const Result<void> applied = env_.apply_weather(weather.value());
      !applied.ok()) {
    return Fail(applied.error());
  }
  current_station_ = std::string(id);
  applied_ = std::move(weather).value();
  env_.show_closest(caption);
  if (env_.ticker.StripVisible()) {
    std::string briefing;
    try {
      briefing = env_.brief(current_station_);
    } catch (const std::exception& error) {
      return Fail(error.what());
    }
    env_.ticker.ScrollTicker(briefing);
  }
  return {};
}

Result<void> TrackingCycle::FailWithoutStation(std::string reason) {
  env_.show_closest({});
  return Fail(std::move(reason));
}

Result<void> TrackingCycle::Fail(std::string reason) {
  // Shown first, because the next line moves the string away.
  env_.frontend.ShowStatus(reason);
  return Error(std::move(reason));
}

}  // namespace vantrel
