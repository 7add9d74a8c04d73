/*
 * Turns a stored report time, in seconds UTC, into the clock, age and warning texts shown to the
 * user. ReadReportTime fetches the time from Weather; the functions that accept its optional
 * result each have their own answer for an empty one. The current time is passed in, so texts made
 * with the same value agree.
 */
#include "weatherdb/report_age.h"

namespace vantrel {

namespace {

constexpr int64_t kSecondsPerHour = 3600;

std::tm UtcOf(int64_t time) {
  const std::time_t seconds = static_cast<std::time_t>(time);
  std::tm utc{};
  // gmtime_r fills the struct given to it, so threads formatting at once share no buffer.
  gmtime_r(&seconds, &utc);
  return utc;
}

std::string HoursText(int64_t hours) {
  return std::to_string(hours) + (hours == 1 ? " hour" : " hours");
}

}  // namespace

int64_t ReportAgeHours(int64_t report_time, std::time_t now) {
  const int64_t age = static_cast<int64_t>(now) - report_time;
  return age > 0 ? age / kSecondsPerHour : 0;
}

std::optional<int64_t> ReadReportTime(Database& db, std::string_view id) {
  try {
    Statement find = db.Prepare("SELECT ReportTime FROM Weather WHERE ID = ?");
    find.Bind(1, id);
    // The unique index on Weather(ID) allows one row at most, so a single Step is enough.
    if (!find.Step()) return std::nullopt;
    return find.ColumnOptionalInt(0);
  } catch (const DbError&) {
    // No ReportTime column: an earlier version's database, read as it is.
    return std::nullopt;
  }
}

std::string ReportClock(int64_t report_time) {
  const std::tm utc = UtcOf(report_time);
  char text[16];
  std::strftime(text, sizeof text, "%H%MZ", &utc);
  return text;
}

std::string ReportTimeAndAge(const std::optional<int64_t>& report_time,
                             std::time_t now) {
  if (!report_time) return "no report time";
  const std::tm utc = UtcOf(*report_time);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d ", &utc);
  return date + ReportClock(*report_time) + ", " +
         HoursText(ReportAgeHours(*report_time, now)) + " old";
}

std::string CaptionWithReportTime(std::string caption,
                                  const std::optional<int64_t>& report_time) {
  if (report_time && !caption.empty()) {
    caption += " " + ReportClock(*report_time);
  }
  return caption;
}

std::string OldReportWarning(std::string_view id,
                             const std::optional<int64_t>& report_time,
                             std::time_t now) {
  // Seconds are compared, not whole hours: 14400 seconds give no warning, while 14401 give one
  // that reads "4 hours old".
  if (!report_time ||
      static_cast<int64_t>(now) - *report_time <= kReportAgeLimitSeconds) {
    return {};
  }
  return std::string(id) + "'s report is " +
         HoursText(ReportAgeHours(*report_time, now)) + " old";
}

}  // namespace vantrel
