// The first pass of a load keeps every decoded report as a row of Weather.
//
// One row per station: a later report of a station replaces the earlier row
// and puts the station last in the table's order, as if the earlier row were
// deleted and the new one inserted. The replacing is settled in memory, and
// each station's row is written once, complete, when the second pass has
// derived its layers, with one prepared insert: a file in which stations
// report many times costs no more SQL than one in which each reports once,
// and no row is read back or written twice.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/frontend.h"
#include "ingest/load_counts.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/weather_columns.h"
#include "weatherdb/weather_row.h"

namespace vantrel {

// The rows of one load, kept until Write puts them into Weather on the load's
// connection.
class WeatherRowWriter {
 public:
  explicit WeatherRowWriter(Database& db);

  // Keeps `row` as its station's row, stamped with the current second for
  // Upd_Ts. Returns true when it replaced an earlier row of the station.
  bool Keep(WeatherRow row);
  // Calls `look` with every kept row, in no particular order.
  void Visit(const std::function<void(const WeatherRow&)>& look) const;
  // Forgets the kept rows for which `unwanted` is true.
  void Forget(const std::function<bool(const WeatherRow&)>& unwanted);
  size_t KeptCount() const { return kept_.size(); }
  // Inserts every kept row once, in the order the stations last reported,
  // each as soon as `complete` has finished it, and forgets them; returns how
  // many were saved. A row that cannot be saved (refused by the database,
  // say) is lost and the others go on. Throws DbError only when the load's
  // transaction has been rolled back, since nothing stored after that would
  // last; whatever `complete` throws ends the writing.
  int Write(const std::function<void(WeatherRow&)>& complete);

 private:
  struct Kept {
    WeatherRow row;
    std::time_t stored_at = 0;
    uint64_t last_report = 0;  // orders the stations by their last report
  };

  // Saves every column of `row`, with `stored_at` as Upd_Ts; returns
  // SQLITE_DONE or the failure's extended result code.
  int Insert(const WeatherRow& row, const std::string& stored_at);
  // True when the load's transaction was rolled back by a failure (a full
  // disk, say), so that nothing written from here on would be part of it.
  bool TransactionLost();

  Database& db_;
  bool in_transaction_;
  std::vector<const WeatherColumn*> columns_;  // those insert_ binds
  Statement insert_;
  std::vector<Kept> kept_;
  std::unordered_map<std::string, size_t> by_id_;
  uint64_t reports_ = 0;
};

// The local date and time as stored in Upd_Ts, "2026-04-20 12:56:03", now or
// at `when`.
std::string LocalTimestamp();
std::string LocalTimestamp(std::time_t when);

// Keeps one decoded report, replacing an earlier row of the same station, and
// counts it in LoadedCount; every hundredth row shows "Loaded N stations." and
// passes a progress point. The rows reach the table at the writer's Write.
void StoreWeatherRow(WeatherRowWriter& writer, WeatherRow row,
                     LoadCounts& counts, Frontend& frontend);

}  // namespace vantrel
