// The station tracking cycle: every 30 seconds, and once after each load, the
// station closest to the aircraft is found and, when it is another station
// than the one applied, its weather goes to the simulator and its briefing
// to the ticker strip. The step that follows a load also applies the same
// station again when the load changed its stored weather, so that new
// weather reaches the simulator at once rather than when the aircraft
// reaches another station. The Closest line gives the station's report time,
// and a report more than four hours old by the clock is told on the status
// line at every step.
//
// A step runs on the weather session's worker thread (program/
// weather_session.h), like everything that reads the simulator or the
// database.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "program/ticker_port.h"
#include "simweather/station_weather.h"
#include "simweather/tessmet.h"
#include "weatherdb/station_list.h"

namespace vantrel {

inline constexpr const char* kSwitchingStations = "Switching stations";
inline constexpr const char* kNoStationFound =
    "No weather station found near the aircraft.";

struct TrackingEnvironment {
  Tessmet& tessmet;
  const StationList& stations;  // replaced whole by each completed load
  Frontend& frontend;
  TickerPort& ticker;
  // The station's stored weather, or why there is none to apply.
  std::function<Result<StationWeather>(std::string_view id)> read_weather;
  // Sends it to the simulator, or fails with why not.
  std::function<Result<void>(const StationWeather& weather)> apply_weather;
  // The briefing of a station; may throw when the database cannot be read.
  std::function<std::string(std::string_view id)> brief;
  // Shows a closest-station caption in the Closest label.
  std::function<void(std::string_view caption)> show_closest;
  // The stored report time of a station (seconds since 1970 UTC), none when
  // it is not known; and the clock that tells the applied report's age.
  std::function<std::optional<int64_t>(std::string_view id)> report_time;
  std::function<std::time_t()> now;
};

// What asked for a step.
enum class TrackingStep {
  kTick,       // the tracking timer: only a change of station applies
  kAfterLoad,  // a load: the applied station again too, if its weather changed
};

class TrackingCycle {
 public:
  explicit TrackingCycle(TrackingEnvironment env) : env_(std::move(env)) {}

  // One step of the cycle. A failure's reason is already shown on the
  // status line. A failed step leaves CurrentStation as it was, so the next
  // one tries again.
  Result<void> UpdateClosestStation(TrackingStep step = TrackingStep::kTick);

  // The ID whose weather was last applied; empty before the first switch.
  // Written by the steps on the worker; read it elsewhere only while no job
  // runs.
  const std::string& CurrentStation() const { return current_station_; }

 private:
  // Applies the weather of `caption`'s station, unless `unless_unchanged`
  // and it is the weather applied last; `caption` is shown as it is.
  Result<void> Apply(const std::string& caption, bool unless_unchanged);
  // Shows `reason` on the status line and fails with it.
  Result<void> Fail(std::string reason);
  // The same when no station is closest (no position, no station found):
  // the Closest line is cleared first, as no station applies.
  Result<void> FailWithoutStation(std::string reason);

  TrackingEnvironment env_;
  std::string current_station_;
  std::optional<StationWeather> applied_;  // of current_station_
};

}  // namespace vantrel
