// The one link of the library to a running FlightGear, through its HTTP
// server's JSON interface, as the entry points use it: the weather written
// is FlightGear's until FlightGear forgets it, and the aircraft's position
// costs one wait for the server.
//
// Holding the weather: every POST of writes switches FlightGear's
// METAR-driven weather off first, and every write is remembered. Everything
// remembered is written again, after the same switch, when a read
//  - needed a new connection because one was closed (FlightGear restarted,
//    and knows nothing of it; it also closes a connection left idle for
//    half a minute, and the weather is then written again for nothing), or
//  - finds the switch turned back on (FlightGear's weather dialog turns it
//    on when a weather scenario is chosen, and its own weather then
//    replaces the written one within a second or two).
// Both are noticed at the next read, which the program makes every tracking
// tick; the switch is read beside what the read asks for, at no extra wait.
//
// The position: FlightGear answers a few times a second, so every read
// waits for the next of those moments, and three reads one after another
// would wait three times. The first of the three position calls reads all
// three values in one GET, and the other two, when they come within a
// second of it, take their value from that round. Each value of a round is
// given out once: a caller that asks for the same value again is given a new
// round, so nobody can keep seeing an old position by asking quickly.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/simulator_settings.h"
#include "http_connection.h"
#include "http_reader.h"
#include "weather_sender.h"
#include "written_properties.h"

namespace vantrel::flightgear {

inline constexpr int kAloftEntries = 5;

// "/environment/config/aloft/entry[ENTRY]/".
std::string Aloft(int entry);

enum class PositionValue { kLatitude, kLongitude, kAltitude };

class FlightGearLink {
 public:
  explicit FlightGearLink(const SimulatorSettings& settings);

  // One value of the aircraft's position; NaN when FlightGear does not
  // answer, or answers with no number.
  double Read(PositionValue which);

  // The present heights of the entries aloft: those this library wrote, the
  // others as FlightGear last told them, asked for now when it never did.
  // NaN where none is known.
  std::array<double, kAloftEntries> AloftHeights();

  // Has the writes sent, after the switch of FlightGear's own weather to
  // off, and remembers them. Writes that cannot be sent now are remembered
  // all the same: a FlightGear that comes back gets them.
  void Write(const std::vector<PropertyWrite>& writes);

 private:
  struct PositionRound {
    Clock::time_point taken;
    std::array<double, 3> values;
    std::array<bool, 3> given{};
  };

  // The answers to GETs of `targets`, read together with the switch of
  // FlightGear's own weather; the weather is written again when the switch
  // is on or a connection was closed.
  std::optional<std::vector<nlohmann::json>> ReadRound(
      std::vector<std::string> targets);
  void ReadPosition();
  // Whether every entry aloft has a height this library wrote or read.
  bool KnowsHeights() const;
  void TakeHeights(const nlohmann::json& aloft);

  RetryPause pause_;
  HttpReader reader_;
  WeatherSender sender_;
  std::optional<PositionRound> position_;
  std::optional<std::array<double, kAloftEntries>> read_heights_;
};

}  // namespace vantrel::flightgear
