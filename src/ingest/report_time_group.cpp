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
  std::tm now{};
  if (gmtime_r(&load_time, &now) == nullptr) return std::nullopt;
  int64_t year = now.tm_year + int64_t{1900};
  int month = now.tm_mon + 1;
  // A day after today's was observed last month, across the new year too.
  if (*day > now.tm_mday && --month == 0) {
    month = 12;
    --year;
  }
  if (*day < 1 || *day > DaysInMonth(year, month)) return std::nullopt;
  return DaysFromCivil(year, month, *day) * kSecondsPerDay + *hour * 3600 +
         *minute * 60;
}

}  // namespace vantrel
