// The METAR report decoder: one line of a METAR file in, the weather of one
// station out, or the answer that the line is not a report.
#pragma once

#include <ctime>
#include <optional>
#include <string_view>

#include "core/random.h"
#include "weatherdb/weather_row.h"

namespace vantrel {

// Decodes one line (without its terminator). The cloud tops and covers that a
// report leaves open are drawn from `random`; the report's time group is
// placed in a month by `load_time`, the time of the load (Unix seconds).
// Allocates nothing and reads nothing outside `line`, whatever bytes it holds.
std::optional<WeatherRow> DecodeReport(std::string_view line,
                                       RandomSource& random,
                                       std::time_t load_time);

}  // namespace vantrel
