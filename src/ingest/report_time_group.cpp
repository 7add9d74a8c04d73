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

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar
// (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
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

}  // namespace

std::optional<int64_t> DecodeReportTime(std::string_view group,
                                        std::time_t load_time) {
  if (group.size() != 7 || group[6] != 'Z') return std::nullopt;
  const std::optional<int> day = TwoDigits(group.substr(0, 2));
  const std::optional<int> hour = TwoDigits(group.substr(2, 2));
  const std::optional<int> minute = TwoDigits(group.substr(4, 2));
  if (!day || !hour || !minute || *hour > 23 || *minute > 59) {
    return std::nullopt;
  }
  const CivilDate today =
      CivilFromDays(FloorDiv(static_cast<int64_t>(load_time), kSecondsPerDay));
  int64_t year = today.year;
  int month = today.month;
  // A day after today's was observed last month, across the new year too.
  if (*day > today.day && --month == 0) {
    month = 12;
    --year;
  }
  if (*day < 1 || *day > DaysInMonth(year, month)) return std::nullopt;
  return DaysFromCivil(year, month, *day) * kSecondsPerDay + *hour * 3600 +
         *minute * 60;
}

}  // namespace vantrel
