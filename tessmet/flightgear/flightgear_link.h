// The one connection of the library to a running FlightGear, as the entry
// points use it: the weather written is FlightGear's until FlightGear
// forgets it, and the aircraft's position costs one wait for the server.
//
// Holding the weather: every batch of writes goes with the switch of
// FlightGear's METAR-driven weather to off, and is remembered. Everything
// remembered is written again, after the same switch, when
//  - a connection is opened after one was lost (FlightGear restarted, and
//    knows nothing of it), and
//  - a read finds the switch turned back on (FlightGear's weather dialog
//    turns it on when a weather scenario is chosen, and its own weather
//    then replaces the written one within a second or two).
// Both are noticed at the next read, which the program makes every tracking
// tick.
//
// The position: FlightGear answers a few times a second, so every read
// waits for the next of those moments, and three reads one after another
// would wait three times. The first of the three position calls reads all
// three values in one round, and the other two, when they come within a
// second of it, take their value from that round. Each value of a round is
// given out once: a caller that asks for the same value again is given a new
// round, so nobody can keep seeing an old position by asking quickly.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/simulator_settings.h"
#include "property_client.h"
#include "written_properties.h"

namespace vantrel::flightgear {

inline constexpr const char* kMetarUpdatesPath =
    "/environment/params/metar-updates-environment";

enum class PositionValue { kLatitude, kLongitude, kAltitude };

class FlightGearLink {
 public:
  explicit FlightGearLink(const SimulatorSettings& settings);

  // One value of the aircraft's position; NaN when FlightGear does not
  // answer, or answers with no number.
  double Read(PositionValue which);

  // The numbers at `paths`, read in one round; NaN for each that is not
  // answered or is no number.
  std::vector<double> ReadNumbers(std::vector<std::string> paths);

  // Sends the writes together, after the switch of FlightGear's own weather
  // to off, and remembers them. Writes that cannot be sent now are
  // remembered all the same: a FlightGear that comes back gets them.
  void Write(const std::vector<PropertyWrite>& writes);

  // The value last written to `path`, if this library wrote one.
  std::optional<std::string> Written(std::string_view path) const;

 private:
  struct PositionRound {
    PropertyClient::Clock::time_point taken;
    std::array<double, 3> values;
    std::array<bool, 3> given{};
  };

  // The lines that make FlightGear's weather this library's again.
  std::vector<std::string> TakeOverLines() const;

  PropertyClient client_;
  WrittenProperties written_;
  std::optional<PositionRound> position_;
};

}  // namespace vantrel::flightgear
