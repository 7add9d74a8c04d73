// The first pass of a load writes every decoded report as a row of Weather.
//
// One row per station: a later report of a station replaces the earlier row,
// which the unique key on Weather.ID reveals when the new row is saved. The
// statements are prepared once per load, so that storing a row costs a bound
// insert and nothing more.
#pragma once

#include <cstdint>
#include <string>

#include "core/frontend.h"
#include "ingest/load_counts.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/weather_row.h"

namespace vantrel {

// The prepared insert and delete of one load, on the load's connection.
class WeatherRowWriter {
 public:
  explicit WeatherRowWriter(Database& db);

  // Saves the fields the first pass owns; `stored_at` fills Upd_Ts. Returns
  // SQLITE_DONE, or the failure's extended result code (a duplicate ID is
  // SQLITE_CONSTRAINT_UNIQUE): a duplicate is an expected outcome of every
  // file in which a station reports twice.
  int Insert(const WeatherRow& row, const std::string& stored_at);
  // Deletes the row holding `id`; false when there is none.
  bool DeleteById(const std::string& id);
  // True when the load's transaction was rolled back by a failure (a full
  // disk, say), so that nothing written from here on would be part of it.
  bool TransactionLost();
  // The local date and time for Upd_Ts, formatted once a second.
  const std::string& Now();

 private:
  Database& db_;
  bool in_transaction_;
  Statement insert_;
  Statement delete_;
  int64_t now_seconds_ = -1;
  std::string now_text_;
};

// The local date and time as stored in Upd_Ts, "2026-04-20 12:56:03".
std::string LocalTimestamp();

// Stores one decoded report, replacing an earlier row of the same station, and
// counts it in LoadedCount; every hundredth row shows "Loaded N stations." and
// lets pending events run. A row that cannot be saved for another reason is
// lost but still counted. Throws DbError only when the load's transaction has
// been rolled back under it, since nothing stored after that would last.
void StoreWeatherRow(WeatherRowWriter& writer, const WeatherRow& row,
                     LoadCounts& counts, Frontend& frontend);

}  // namespace vantrel
