// The time group of a METAR report, "DDHHMMZ": the day of the month, the hour
// and the minute of the observation in UTC. The month and the year are not
// in the report; they come from the time of the load that reads it.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace vantrel {

// The observation time of `group`, in seconds since 1970 UTC. The report is
// taken to be from the month of `load_time` (UTC), or from the month before
// when its day is later than the load's day. Nothing when the group is not
// exactly six digits and a Z, or names a day, hour or minute that does not
// exist (31 in a month of 30 days, 29 February outside a leap year, hour 24).
std::optional<int64_t> DecodeReportTime(std::string_view group,
                                        std::time_t load_time);

}  // namespace vantrel
