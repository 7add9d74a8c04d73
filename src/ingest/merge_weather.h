// A download's reports merged into the stored weather, where a file the pilot
// picks replaces it whole.
//
// A server's file holds the stations that reported in its hour, an early one
// only a few, a stale mirror yesterday's: replacing the weather with it would
// lose the rest of the world or make it older. So a downloaded report takes a
// station's place only when it is at least as new as the stored one, a
// station the document does not hold keeps its report, and a station whose
// report is more than four hours older than the newest of the merged weather
// goes. A report without a readable time counts as older than any with one.
// A report stamped more than an hour after the load's clock (a station whose
// clock is wrong) is taken like any other, but does not count as the newest:
// one such report must not make the rest of the world too old.
#pragma once

#include <cstdint>
#include <ctime>

#include "ingest/store_weather_row.h"
#include "weatherdb/report_age.h"
#include "weatherdb/sqlite.h"

namespace vantrel {

// Settles the merge of the reports `incoming` holds into Weather: deletes the
// stored rows that are replaced or too old, and forgets the incoming rows that
// are not newer than their station's stored one or too old themselves, so
// that writing `incoming` afterwards completes the merge. When no report is
// taken (each is older than its station's stored one, or too old), changes
// nothing, neither the table nor `incoming`, and returns false: the document
// brought nothing newer.
bool MergeReports(Database& db, WeatherRowWriter& incoming,
                  std::time_t load_time);

}  // namespace vantrel
