// Sending one station's weather to the simulator, through the user's limits
// (turbulence, visibility, winds on or off), the custom overrides and the
// fixed pressure rules, in the one order of calls the simulator expects.
#pragma once

#include <optional>
#include <string>

#include "core/frontend.h"
#include "core/host_settings.h"
#include "simweather/custom_weather.h"
#include "simweather/sim_weather.h"
#include "simweather/tessmet.h"

namespace vantrel {

// The user's limits and overrides, fixed at start-up.
struct ApplyLimits {
  const HostSettings& settings;  // MaxTurb, UnlimitedVis, Wind
  const CustomWeather& custom;
};

// Applies `weather`, a copy of its own: nothing goes back to the caller or the
// database. Shows "Weather Engine Active" once the library is ready. When the
// library cannot be reached, fails with the text to show and makes no call,
// so the simulator keeps the weather it had.
Result<void> ApplyWeather(SimWeather weather, const CloudTypes& cloud_types,
                          const ApplyLimits& limits, Tessmet& tessmet,
                          Frontend& frontend);

}  // namespace vantrel
