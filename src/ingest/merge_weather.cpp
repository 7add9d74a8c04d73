/*
 * Works out which incoming reports may replace stored ones, using report times alone, then brings
 * the table and the writer into line with that. The stored times are read once into a map, and the
 * newest credible time of both sides sets the age limit. A first pass changes nothing and only
 * looks for a taken report; the second prunes the writer and collects the rows to delete. The
 * inserts are left to the writer, after the merge.
 */
#include "ingest/merge_weather.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantrel {

namespace {

using ReportTime = std::optional<int64_t>;
using StoredTimes = std::unordered_map<std::string, ReportTime>;

StoredTimes ReadStoredTimes(Database& db) {
  StoredTimes stored;
  Statement rows = db.Prepare("SELECT ID, ReportTime FROM Weather");
  while (rows.Step()) {
    stored.emplace(rows.ColumnText(0), rows.ColumnOptionalInt(1));
  }
  return stored;
}

// No time is older than any time.
bool AtLeastAsNew(const ReportTime& a, const ReportTime& b) {
  return !b || (a && *a >= *b);
}

constexpr int64_t kClockSlackSeconds = 3600;

ReportTime Newest(const StoredTimes& stored, const WeatherRowWriter& incoming,
                  std::time_t load_time) {
  const int64_t latest = static_cast<int64_t>(load_time) + kClockSlackSeconds;
  ReportTime newest;
  const auto take = [&](const ReportTime& time) {
    // With a load at 12:00, a report stamped 13:30 is passed over here, while one stamped 12:50
    // may become the newest.
    if (time && *time <= latest && !AtLeastAsNew(newest, time)) newest = time;
  };
  for (const auto& [id, time] : stored) take(time);
  incoming.Visit([&](const WeatherRow& row) { take(row.ReportTime); });
  return newest;
}

// The rules of the merge for one station, given the newest report of the
// merged weather.
class MergeRules {
 public:
  MergeRules(const StoredTimes& stored, const ReportTime& newest)
      : stored_(stored), newest_(newest) {}

  bool TooOld(const ReportTime& time) const {
    // Without a newest time nothing is too old; with one, a report lacking a time always is.
    return newest_ && (!time || *time < *newest_ - kReportAgeLimitSeconds);
  }
  // The incoming row takes (or gets) its station's place.
  bool Takes(const WeatherRow& row) const {
    if (TooOld(row.ReportTime)) return false;
    const auto found = stored_.find(row.ID);
    return found == stored_.end() ||
           AtLeastAsNew(row.ReportTime, found->second);
  }

 private:
  const StoredTimes& stored_;
  const ReportTime& newest_;
};

void DeleteStations(Database& db, const std::vector<std::string>& ids) {
  Statement remove = db.Prepare("DELETE FROM Weather WHERE ID = ?");
  for (const std::string& id : ids) {
    remove.Reset();
    remove.Bind(1, id);
    remove.Step();
  }
}

}  // namespace

bool MergeReports(Database& db, WeatherRowWriter& incoming,
                  std::time_t load_time) {
  const StoredTimes stored = ReadStoredTimes(db);
  const ReportTime newest = Newest(stored, incoming, load_time);
  const MergeRules rules(stored, newest);
  bool any_taken = false;
  incoming.Visit([&](const WeatherRow& row) {
    if (rules.Takes(row)) any_taken = true;
  });
  if (!any_taken) return false;

  std::vector<std::string> leaving;
  incoming.Forget([&](const WeatherRow& row) {
    if (!rules.Takes(row)) return true;
    // Forget asks about each row once, so a replaced station is noted once here. If its stored row
    // is also too old, the loop below adds it again, and the second DELETE finds nothing.
    if (stored.count(row.ID) != 0) leaving.push_back(row.ID);
    return false;
  });
  for (const auto& [id, time] : stored) {
    if (rules.TooOld(time)) leaving.push_back(id);
  }
  DeleteStations(db, leaving);
  return true;
}

}  // namespace vantrel
