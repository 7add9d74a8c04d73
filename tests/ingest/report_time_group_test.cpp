#include "ingest/report_time_group.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <optional>

namespace vantrel {
namespace {

struct TimeCase {
  const char* group;
  std::time_t load_time;
  std::optional<int64_t> expected;  // seconds since 1970 UTC
};

// Load times and the report times they give, written out with date -u.
constexpr std::time_t k20April2026Noon = 1776686400;
constexpr std::time_t k1March2026 = 1772323800;    // 00:10
constexpr std::time_t k1March2024 = 1709251800;    // 00:10, a leap year
constexpr std::time_t k1January2027 = 1798763400;  // 00:30
constexpr std::time_t k1May2026Noon = 1777636800;
constexpr std::time_t k29February2024Noon = 1709208000;

TEST(DecodeReportTimeTest, PlacesTheDayInTheLoadsMonthOrTheOneBefore) {
  const TimeCase cases[] = {
      // The load's own day, earlier and later than the load.
      {"201156Z", k20April2026Noon, 1776686160},
      {"200000Z", k20April2026Noon, 1776643200},
      {"202359Z", k20April2026Noon, 1776729540},
      // An earlier day of the month, and a later one: last month.
      {"192359Z", k20April2026Noon, 1776643140},
      {"210000Z", k20April2026Noon, 1774051200},  // 21 March 2026
      // Month ends: the last day of February, in a leap year and not.
      {"282350Z", k1March2026, 1772322600},
      {"292350Z", k1March2024, 1709250600},
      {"292350Z", k1March2026, std::nullopt},  // no 29 February 2026
      {"302350Z", k1March2024, std::nullopt},
      {"291000Z", k29February2024Noon, 1709200800},
      // 31 April does not exist; 30 April does.
      {"311200Z", k1May2026Noon, std::nullopt},
      {"301200Z", k1May2026Noon, 1777550400},
      // The new year: a report of 31 December read on 1 January.
      {"312355Z", k1January2027, 1798761300},
      // Not a time group.
      {"", k20April2026Noon, std::nullopt},
      {"201156", k20April2026Noon, std::nullopt},
      {"201156z", k20April2026Noon, std::nullopt},
      {"2011567Z", k20April2026Noon, std::nullopt},
      {"20115Z", k20April2026Noon, std::nullopt},
      {"2O1156Z", k20April2026Noon, std::nullopt},
      {"-11156Z", k20April2026Noon, std::nullopt},
      {"18010KT", k20April2026Noon, std::nullopt},
      {"002300Z", k20April2026Noon, std::nullopt},  // day 0
      {"322300Z", k20April2026Noon, std::nullopt},
      {"202400Z", k20April2026Noon, std::nullopt},
      {"201160Z", k20April2026Noon, std::nullopt},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(DecodeReportTime(c.group, c.load_time), c.expected)
        << c.group << " read at " << c.load_time;
  }
}

}  // namespace
}  // namespace vantrel
