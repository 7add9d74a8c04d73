// How old a station's stored report is, in the words the windows and the
// command line show: the report's time beside the station ("1853Z") and, for
// a report older than the age limit, a warning on the status line.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "weatherdb/sqlite.h"

namespace vantrel {

// A report more than this much older than another is past its use; older
// than this by the clock, the pilot is told.
inline constexpr int64_t kReportAgeLimitSeconds = 4 * 3600;

// The stored report time of `id`, in seconds since 1970 UTC; none when the
// station has no row, its report gave no time, or the database was written
// by a version that kept no report times.
std::optional<int64_t> ReadReportTime(Database& db, std::string_view id);

// Whole hours from the report to `now`, rounded down; a report stamped after
// `now` (a clock that is behind) is 0 hours old.
int64_t ReportAgeHours(int64_t report_time, std::time_t now);

// "1853Z": the report's hour and minute in UTC.
std::string ReportClock(int64_t report_time);

// "2026-04-20 18:53Z, 26 hours old"; "no report time" without one.
std::string ReportTimeAndAge(const std::optional<int64_t>& report_time,
                             std::time_t now);

// A closest-station caption ("KSEA - Seattle") with the report's time beside
// the station ("KSEA - Seattle 1853Z"); as it was without a time.
std::string CaptionWithReportTime(std::string caption,
                                  const std::optional<int64_t>& report_time);

// "KSEA's report is 26 hours old" when the report is more than the age limit
// old at `now`; empty otherwise, and for a report without a time.
std::string OldReportWarning(std::string_view id,
                             const std::optional<int64_t>& report_time,
                             std::time_t now);

}  // namespace vantrel
