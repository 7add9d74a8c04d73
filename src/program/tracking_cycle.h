// The station tracking cycle: every 30 seconds, and once after each load, the
// station closest to the aircraft is found and, when it is another station
// than the one applied, its weather goes to the simulator and its briefing
// to the ticker strip.
//
// A step runs on the worker thread, like everything that reads the simulator
// or the database; the timer's rule (a tick is dropped while the ticker
// scrolls or another job is under way) is the main window's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "program/ticker_port.h"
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
  // Applies the station's weather, or fails with why not.
  std::function<Result<void>(std::string_view id)> change_station;
  // The briefing of a station; may throw when the database cannot be read.
  std::function<std::string(std::string_view id)> brief;
  // Shows a closest-station caption in the Closest label.
  std::function<void(std::string_view caption)> show_closest;
};

class TrackingCycle {
 public:
  explicit TrackingCycle(TrackingEnvironment env) : env_(std::move(env)) {}

  // One step of the cycle. A failure's reason is already shown on the
  // status line. A failed step leaves CurrentStation as it was, so the next
  // one tries again.
  Result<void> UpdateClosestStation();

  // The ID whose weather was last applied; empty before the first switch.
  // Written by the steps on the worker; read it elsewhere only while no job
  // runs.
  const std::string& CurrentStation() const { return current_station_; }

 private:
  // Shows `reason` on the status line and fails with it.
  Result<void> Fail(std::string reason);

  TrackingEnvironment env_;
  std::string current_station_;
};

}  // namespace vantrel
