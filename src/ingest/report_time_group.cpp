#include "ingest/report_time_group.h"

namespace vantrel {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool IsLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int64_t year, int month) {  // month 1 to 12
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

struct CivilDate {
  int64_t year;
  int month;  // 1 to 12
  int day;
};

// The date of a day counted from 1970-01-01 (H. Hinnant's civil_from_days):
// plain arithmetic, where gmtime_r takes the time zone lock on every call.
CivilDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 +
                               day_of_era / 36524 - day_of_era / 146096) /
                              365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  const int day =
      static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const int month =
      static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

std::optional<int> TwoDigits(std::string_view text) {
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
    return std::nullopt;
  }
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// The months a report read on one day may be of: the day's own and the one
// before, each as its first day (counted from 1970-01-01) and its length.
struct ReportMonths {
  int today = 0;  // the day of the month
  int64_t this_month_start = 0;
  int this_month_days = 0;
  int64_t last_month_start = 0;
  int last_month_days = 0;
};

ReportMonths MonthsOf(int64_t days) {
  const CivilDate date = CivilFromDays(days);
  int64_t year = date.year;
  int month = date.month;
  ReportMonths months;
  months.today = date.day;
  months.this_month_start = days - (date.day - 1);
  months.this_month_days = DaysInMonth(year, month);
  // The month before, across the new year too.
  if (--month == 0) {
    month = 12;
    --year;
  }
  months.last_month_days = DaysInMonth(year, month);
  months.last_month_start = months.this_month_start - months.last_month_days;
  return months;
}

// Every report of a load is read on the same day: the months of the last
// day asked for are kept.
const ReportMonths& MonthsOfDay(int64_t days) {
  thread_local int64_t kept_day = 0;
  thread_local ReportMonths kept = MonthsOf(0);
  if (days != kept_day) {
    kept_day = days;
    kept = MonthsOf(days);
  }
  return kept;
}

}  // namespace

std::optional<int64_t> DecodeReportTime(std::string_view group,
                                        std::time_t load_time) {
  if (group.size() != 7 || group[6] != 'Z') return std::nullopt;
  const std::optional<int> day = TwoDigits(group.substr(0, 2));
  const std::optional<int> hour = TwoDigits(group.substr(2, 2));
  const std::optional<int> minute = TwoDigits(group.substr(4, 2));
  if (!day || !hour || !minute || *hour > 23 || *minute > 59 || *day < 1) {
    return std::nullopt;
  }
  const ReportMonths& months =
      MonthsOfDay(FloorDiv(static_cast<int64_t>(load_time), kSecondsPerDay));
  // A day after today's was observed last month.
  const bool last_month = *day > months.today;
  if (*day > (last_month ? months.last_month_days : months.this_month_days)) {
    return std::nullopt;
  }
  const int64_t first =
      last_month ? months.last_month_start : months.this_month_start;
  return (first + *day - 1) * kSecondsPerDay + *hour * 3600 + *minute * 60;
}

}  // namespace vantrel
