/*
 * Checks the planned flight and the weather answers along it. One test walks the loop step by step
 * from the first station; the others ask for answers by press number at one fixed time, so
 * differences between answers cannot come from the clock.
 */
#include "flight_plan.h"

#include <gtest/gtest.h>
#include <time.h>

#include <set>
#include <sstream>

namespace vantrel::e2e {
namespace {

std::tm SomeTime() {
  std::tm utc{};
  strptime("2027-01-03 20:15", "%Y-%m-%d %H:%M", &utc);
  return utc;
}

std::vector<std::string> ReportLines(const std::string& body) {
  std::vector<std::string> lines;
  std::istringstream in(body);
  for (std::string line; std::getline(in, line, '\n');) {
    // A report has a four-character station id and then a space; the size check keeps line[4] in
    // range.
    if (line.size() > 4 && line[4] == ' ') lines.push_back(line);
  }
  return lines;
}

TEST(FlightPlanTest, TheLoopPassesEveryStationAndComesBack) {
  std::set<std::pair<int, int>> track;
  int latitude = Route().front().latitude;
  int longitude = Route().front().longitude;
  for (const Step& step : StepsOfLoop()) {
    EXPECT_EQ(std::abs(step.north) + std::abs(step.east), 1);
    latitude += step.north;
    longitude += step.east;
    // Holds positions after each step, so the start is in it only because the loop returns there.
    track.insert({latitude, longitude});
  }
  EXPECT_EQ(latitude, Route().front().latitude);
  EXPECT_EQ(longitude, Route().front().longitude);
  EXPECT_GE(Route().size(), 8u);
  for (const RouteStation& station : Route()) {
    EXPECT_EQ(track.count({station.latitude, station.longitude}), 1u)
        << station.id;
  }
}

TEST(FlightPlanTest, EveryPressBringsNewWeatherForEveryStation) {
  std::vector<std::string> before;
  for (int number = 0; number < 4; ++number) {
    // Presses 0, 3, 6 and 9 avoid the misbehaving ones, where number % 3 is 2.
    const PlannedAnswer plan = AnswerOfPress(number * 3, SomeTime());
    const std::vector<std::string> reports = ReportLines(plan.answer.body);
    ASSERT_EQ(reports.size(), Route().size());
    for (size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].substr(0, 4), Route()[i].id);
      // Day 03, 20:15 UTC, from SomeTime().
      EXPECT_NE(reports[i].find(" 032015Z "), std::string::npos) << reports[i];
      if (!before.empty()) {
        EXPECT_NE(reports[i], before[i]);
      }
    }
    before = reports;
  }
}

TEST(FlightPlanTest, EveryThirdAnswerMisbehavesEachWayInTurn) {
  std::set<std::string> ways;
  for (int number = 0; number < 15; ++number) {
    const PlannedAnswer plan = AnswerOfPress(number, SomeTime());
    EXPECT_EQ(plan.misbehaves, number % 3 == 2) << number;
    if (plan.misbehaves) ways.insert(plan.what);
  }
  // Presses 2, 5, 8, 11 and 14 misbehave, so five distinct ways means none repeats.
  EXPECT_EQ(ways.size(), 5u);
}

}  // namespace
}  // namespace vantrel::e2e
