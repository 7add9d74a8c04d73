/*
 * Buffers a load's decoded reports in memory, one per station, and inserts them through a single
 * prepared statement. Keep replaces a station's earlier report in its slot, an index by station ID
 * finds that slot, and Forget can prune the buffer before Write empties it into the table. Write
 * skips a row that fails to insert, but gives up when the surrounding transaction is gone.
 */
#include "ingest/store_weather_row.h"

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

std::string InsertText(const std::vector<const WeatherColumn*>& columns) {
  std::string values = "?";
  for (size_t i = 1; i < columns.size(); ++i) values += ", ?";
  return "INSERT INTO Weather (" + ColumnList(columns) + ") VALUES (" + values +
         ")";
}

constexpr int kRowsPerProgressText = 100;

}  // namespace

WeatherRowWriter::WeatherRowWriter(Database& db)
    : db_(db),
      in_transaction_(db.InTransaction()),
      columns_(AllWeatherColumns()),
      insert_(db.Prepare(InsertText(columns_))) {}

bool WeatherRowWriter::Keep(WeatherRow row) {
  // The dew point is not decoded; Dew repeats the temperature.
  row.Dew = row.t0Deg;
  const std::time_t now = std::time(nullptr);
  const uint64_t order = reports_++;
  // The index must be taken from row.ID before the row is moved away below.
  const auto [found, added] = by_id_.try_emplace(row.ID, kept_.size());
  if (added) {
    kept_.push_back({std::move(row), now, order});
    return false;
  }
  Kept& kept = kept_[found->second];
  kept.row = std::move(row);
  kept.stored_at = now;
  // The slot stays but the order is renewed: reports for A, B, A get 0, 1, 2, and Write inserts B
  // before A.
  kept.last_report = order;
  return true;
}

void WeatherRowWriter::Visit(
    const std::function<void(const WeatherRow&)>& look) const {
  for (const Kept& kept : kept_) look(kept.row);
}

void WeatherRowWriter::Forget(
    const std::function<bool(const WeatherRow&)>& unwanted) {
  kept_.erase(
      std::remove_if(kept_.begin(), kept_.end(),
                     [&](const Kept& kept) { return unwanted(kept.row); }),
      kept_.end());
  // Erasing shifts the later rows down, so every stored index has to be rebuilt.
  by_id_.clear();
  for (size_t i = 0; i < kept_.size(); ++i) by_id_.emplace(kept_[i].row.ID, i);
}

int WeatherRowWriter::Write(const std::function<void(WeatherRow&)>& complete) {
  std::vector<Kept*> order;
  order.reserve(kept_.size());
  for (Kept& kept : kept_) order.push_back(&kept);
  std::sort(order.begin(), order.end(), [](const Kept* a, const Kept* b) {
    return a->last_report < b->last_report;
  });
  std::time_t text_second = -1;
  std::string stored_at;
  int saved = 0;
  for (Kept* kept : order) {
    complete(kept->row);
    // The text is formatted again only when the second changes, as many rows share one.
    if (kept->stored_at != text_second) {
      text_second = kept->stored_at;
      stored_at = LocalTimestamp(text_second);
    }
    int result = SQLITE_ERROR;
    try {
      result = Insert(kept->row, stored_at);
    } catch (const DbError& error) {
      result = error.code();
    }
    if (result == SQLITE_DONE) {
      // A failed row is left out of the count and the rest go on. Once SQLite has rolled the
      // transaction back itself, further inserts would each commit alone, so the load must stop.
      ++saved;
    } else if (TransactionLost()) {
      throw DbError(result, "the load's transaction was rolled back");
    }
  }
  kept_.clear();
  by_id_.clear();
  return saved;
}

int WeatherRowWriter::Insert(const WeatherRow& row,
                             const std::string& stored_at) {
  insert_.Reset();
  int index = 0;
  for (const WeatherColumn* column : columns_) {
    // SQLite numbers parameters from 1, and the order matches the INSERT text because both walk
    // columns_.
    ++index;
    if (std::holds_alternative<std::monostate>(column->member)) {
      insert_.Bind(index, stored_at);  // Upd_Ts
    } else {
      BindColumn(insert_, index, *column, row);
    }
  }
  return insert_.StepForResult();
}

bool WeatherRowWriter::TransactionLost() {
  // A writer built outside a transaction has none to lose, so this is then false.
  return in_transaction_ && !db_.InTransaction();
}

std::string LocalTimestamp() { return LocalTimestamp(std::time(nullptr)); }

std::string LocalTimestamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

void StoreWeatherRow(WeatherRowWriter& writer, WeatherRow row,
                     LoadCounts& counts, Frontend& frontend) {
  // The station's earlier row gives way to its later report; the replaced row
  // was counted once already.
  if (writer.Keep(std::move(row))) --counts.LoadedCount;
  ++counts.LoadedCount;
  // A replacement leaves the count unchanged, so at 100 it shows the same text again and passes
  // another progress point.
  if (counts.LoadedCount % kRowsPerProgressText == 0) {
    frontend.ShowStatus("Loaded " + std::to_string(counts.LoadedCount) +
                        " stations.");
    frontend.ProgressPoint();
  }
}

}  // namespace vantrel
