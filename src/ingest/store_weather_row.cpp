#include "ingest/store_weather_row.h"

#include <ctime>

namespace vantrel {

namespace {

constexpr const char* kInsert =
    "INSERT INTO Weather (ID, Observation, Time, cl1Base, cl1Top, "
    "cl1CoverCode, Cl1Coverage, cl2Base, cl2Top, cl2CoverCode, Cl2Coverage, "
    "Visibility, Pressure, Dew, t0Deg, w0Dir, w0Spd, w0Gust, Altimeter, "
    "Upd_Ts, VisibVary, Thunder, Precip) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?)";

constexpr int kRowsPerProgressText = 100;

bool InTransaction(Database& db) {
  return sqlite3_get_autocommit(db.handle()) == 0;
}

}  // namespace

WeatherRowWriter::WeatherRowWriter(Database& db)
    : db_(db),
      in_transaction_(InTransaction(db)),
      insert_(db.Prepare(kInsert)),
      delete_(db.Prepare("DELETE FROM Weather WHERE ID = ?")) {}

int WeatherRowWriter::Insert(const WeatherRow& row,
                             const std::string& stored_at) {
  // The dew point is not decoded; Dew repeats the temperature.
  insert_.Reset();
  insert_.Bind(1, row.ID)
      .Bind(2, "METAR")
      .Bind(3, 0)
      .Bind(4, row.cl1Base)
      .Bind(5, row.cl1Top)
      .Bind(6, " ")
      .Bind(7, row.Cl1Coverage)
      .Bind(8, row.cl2Base)
      .Bind(9, row.cl2Top)
      .Bind(10, " ")
      .Bind(11, row.Cl2Coverage)
      .Bind(12, row.Visibility)
      .Bind(13, row.Pressure)
      .Bind(14, row.t0Deg)
      .Bind(15, row.t0Deg)
      .Bind(16, row.w0Dir)
      .Bind(17, row.w0Spd)
      .Bind(18, row.w0Gust)
      .Bind(19, 30.0)
      .Bind(20, stored_at)
      .Bind(21, row.VisibVary)
      .Bind(22, row.Thunder)
      .Bind(23, row.Precip);
  return insert_.StepForResult();
}

bool WeatherRowWriter::DeleteById(const std::string& id) {
  delete_.Reset();
  delete_.Bind(1, id);
  delete_.Step();
  return db_.Changes() > 0;
}

bool WeatherRowWriter::TransactionLost() {
  return in_transaction_ && !InTransaction(db_);
}

const std::string& WeatherRowWriter::Now() {
  const int64_t seconds = std::time(nullptr);
  if (seconds != now_seconds_) {
    now_seconds_ = seconds;
    now_text_ = LocalTimestamp();
  }
  return now_text_;
}

std::string LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

namespace {

enum class SaveResult { kSaved, kDuplicate, kFailed };

bool IsDuplicateKey(int result) {
  return result == SQLITE_CONSTRAINT_UNIQUE ||
         result == SQLITE_CONSTRAINT_PRIMARYKEY;
}

SaveResult TrySave(WeatherRowWriter& writer, const WeatherRow& row,
                   const std::string& stored_at) {
  int result = SQLITE_ERROR;
  try {
    result = writer.Insert(row, stored_at);
  } catch (const DbError& error) {
    result = error.code();
  }
  if (result == SQLITE_DONE) return SaveResult::kSaved;
  if (IsDuplicateKey(result)) return SaveResult::kDuplicate;
  if (writer.TransactionLost()) {
    throw DbError(result, "the load's transaction was rolled back");
  }
  return SaveResult::kFailed;
}

bool TryDelete(WeatherRowWriter& writer, const std::string& id) {
  try {
    return writer.DeleteById(id);
  } catch (const DbError&) {
    if (writer.TransactionLost()) throw;
    return false;
  }
}

}  // namespace

void StoreWeatherRow(WeatherRowWriter& writer, const WeatherRow& row,
                     LoadCounts& counts, Frontend& frontend) {
  const std::string& stored_at = writer.Now();
  // The station's earlier row gives way to its later report; the replaced row
  // was counted once already.
  while (TrySave(writer, row, stored_at) == SaveResult::kDuplicate &&
         TryDelete(writer, row.ID)) {
    --counts.LoadedCount;
  }
  ++counts.LoadedCount;
  if (counts.LoadedCount % kRowsPerProgressText == 0) {
    frontend.ShowStatus("Loaded " + std::to_string(counts.LoadedCount) +
                        " stations.");
    frontend.ServePendingEvents();
  }
}

}  // namespace vantrel
