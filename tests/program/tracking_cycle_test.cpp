/*
 * Runs the tracking cycle one step at a time against fakes. In a step the aircraft's position
 * picks the closest station; a station not yet applied has its stored weather read and applied,
 * and the caption, the status line and the ticker follow. The environment's lambdas record into
 * the fixture's fields, so a test sets a position, a temperature, a report time or a failure,
 * calls UpdateClosestStation and looks at what was recorded. The cycle remembers the station it
 * applied, so the steps within one test build on each other.
 */
#include "program/tracking_cycle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/position_tessmet.h"
#include "testing/recording_frontend.h"

namespace vantrel {
namespace {

using testing::PositionTessmet;
using testing::RecordingFrontend;

constexpr std::time_t kNow = 1776686400;  // 2026-04-20 12:00 UTC

// Stands in for the ticker strip: a test sets `visible` itself, and every text scrolled is kept in
// order, so the size of `scrolled` tells how many briefings went out.
class FakeTicker final : public TickerPort {
 public:
  bool StripVisible() const override { return visible; }
  void ScrollTicker(std::string_view text) override {
    scrolled.emplace_back(text);
  }

  bool visible = false;
  std::vector<std::string> scrolled;
};

// Holds the cycle and all it works on. Three stations are known, two of them with ids that share
// their first four characters.
class TrackingCycleTest : public ::testing::Test {
 protected:
  TrackingCycleTest()
      : cycle_(TrackingEnvironment{
            tessmet_, stations_, frontend_, ticker_,
            [this](std::string_view id) -> Result<StationWeather> {
              // The id is kept here because the lambda that applies the weather is handed only the
              // weather; it takes the station's id from this field, which ties each entry of
              // `changes_` to the read before it.
              read_id_ = id;
              StationWeather weather;
              weather.weather.t0Deg = stored_temperature_;
              return weather;
            },
            [this](const StationWeather& weather) -> Result<void> {
              // Recorded before the failure is returned, so `changes_` counts attempts to apply,
              // failed ones included.
              changes_.push_back(read_id_);
              applied_temperature_ = weather.weather.t0Deg;
              if (change_failure_) return Error(*change_failure_);
              return {};
            },
            [](std::string_view id) {
              return "Briefing of " + std::string(id);
            },
            [this](std::string_view caption) { closest_ = caption; },
            [this](std::string_view id) -> std::optional<int64_t> {
              // A station without an entry has no known report time, which is a case of its own
              // and not a time of zero.
              const auto found = report_times_.find(std::string(id));
              if (found == report_times_.end()) return std::nullopt;
              return found->second;
            },
            [this] { return now_; }}) {
    stations_.entries = {{"KATL", 33.63, -84.43, "Atlanta", "GA", "US"},
                         {"KATLX", 40.0, -80.0, "Farther", "PA", "US"},
                         {"EGLL", 51.47, -0.45, "London", "", "GB"}};
  }

  // Moves the aircraft only; nothing is looked up until the next step reads the position.
  void FlyTo(double latitude, double longitude) {
    tessmet_.latitude = latitude;
    tessmet_.longitude = longitude;
  }

  PositionTessmet tessmet_;
  StationList stations_;
  RecordingFrontend frontend_;
  FakeTicker ticker_;
  std::string read_id_;
  int32_t stored_temperature_ = 20;  // what a load left in the database
  int32_t applied_temperature_ = 0;
  std::vector<std::string> changes_;
  // While set, each attempt to apply weather fails with this text.
  std::optional<std::string> change_failure_;
  std::string closest_;
  std::map<std::string, int64_t> report_times_;
  std::time_t now_ = kNow;
  // Declared last: its environment is built from the members above, so they have to exist before
  // it and outlive it.
  TrackingCycle cycle_;
};

TEST_F(TrackingCycleTest, FirstStepSwitchesTheSameStationDoesNot) {
  FlyTo(33.6, -84.4);
  EXPECT_TRUE(cycle_.UpdateClosestStation().ok());
  EXPECT_EQ(changes_, std::vector<std::string>{"KATL"});
  EXPECT_EQ(cycle_.CurrentStation(), "KATL");
  EXPECT_EQ(closest_, "KATL - Atlanta");
  EXPECT_NE(std::find(frontend_.statuses.begin(), frontend_.statuses.end(),
                      "Switching stations"),
            frontend_.statuses.end());

  // Both are emptied so that what is found after the second step can only have been written by
  // that step.
  closest_.clear();
  frontend_.statuses.clear();
  EXPECT_TRUE(cycle_.UpdateClosestStation().ok());
  EXPECT_EQ(changes_.size(), 1u);
  EXPECT_EQ(closest_, "KATL - Atlanta");  // the caption is written again
  EXPECT_TRUE(ticker_.scrolled.empty());  // the strip is hidden
}

// Only the first four characters name the station.
TEST_F(TrackingCycleTest, ALongerIdWithTheSameStartDoesNotSwitch) {
  FlyTo(33.6, -84.4);
  EXPECT_TRUE(cycle_.UpdateClosestStation().ok());
  // KATLX is now the closest, at its exact position, but its first four characters are those of
  // KATL, which is applied already. The caption still follows the closest entry of the list, so it
  // changes while `changes_` does not.
  FlyTo(40.0, -80.0);
  EXPECT_TRUE(cycle_.UpdateClosestStation().ok());
  EXPECT_EQ(changes_, std::vector<std::string>{"KATL"});
  EXPECT_EQ(closest_, "KATLX - Farther");
}

TEST_F(TrackingCycleTest, AVisibleStripScrollsTheNewBriefing) {
  ticker_.visible = true;
  FlyTo(51.5, -0.4);
  EXPECT_TRUE(cycle_.UpdateClosestStation().ok());
  EXPECT_EQ(ticker_.scrolled, std::vector<std::string>{"Briefing of EGLL"});
  // The second step finds EGLL applied already, so its briefing is not scrolled again.
  EXPECT_TRUE(cycle_.UpdateClosestStation().ok());
  EXPECT_EQ(ticker_.scrolled.size(), 1u);
}

TEST_F(TrackingCycleTest, AFailingStepReportsAndTriesAgainNextTime) {
  FlyTo(33.6, -84.4);
  // A caption is put in beforehand to show that the failing step clears it; an empty one would
  // prove nothing.
  closest_ = "EGLL - London";
  tessmet_.missing = "Tessmet.so not found";
  EXPECT_EQ(cycle_.UpdateClosestStation().error(), "Tessmet.so not found");
  EXPECT_EQ(frontend_.LastStatus(), "Tessmet.so not found");
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(closest_, "") << "no station applies without a position";

  tessmet_.missing.reset();
  // The position is available again, so this step gets as far as applying the weather and fails
  // there.
  change_failure_ = "Weather not applied: no weather stored for KATL";
  EXPECT_EQ(cycle_.UpdateClosestStation().error(), *change_failure_);
  EXPECT_EQ(frontend_.LastStatus(), *change_failure_);
  // A station whose weather could not be applied is not remembered as current. That is what makes
  // the next step try it again instead of taking it as done.
  EXPECT_EQ(cycle_.CurrentStation(), "");

  change_failure_.reset();
  EXPECT_TRUE(cycle_.UpdateClosestStation().ok());
  EXPECT_EQ(cycle_.CurrentStation(), "KATL");
  EXPECT_EQ(changes_.size(), 2u);  // the first step never got that far
}

// The step after a load applies the station already applied again when the
// load changed its weather, with its briefing; a tick does not, nor a load
// that left it as it was.
TEST_F(TrackingCycleTest, AfterALoadChangedWeatherOfTheSameStationIsApplied) {
  ticker_.visible = true;
  FlyTo(33.6, -84.4);
  ASSERT_TRUE(cycle_.UpdateClosestStation().ok());
  ASSERT_EQ(changes_.size(), 1u);

  // Plays the part of a load: the stored weather changes while the station and the position stay
  // the same.
  stored_temperature_ = 25;
  EXPECT_TRUE(cycle_.UpdateClosestStation(TrackingStep::kTick).ok());
  EXPECT_EQ(changes_.size(), 1u) << "a tick keeps the station applied";
  EXPECT_EQ(applied_temperature_, 20);

  EXPECT_TRUE(cycle_.UpdateClosestStation(TrackingStep::kAfterLoad).ok());
  EXPECT_EQ(changes_, (std::vector<std::string>{"KATL", "KATL"}));
  EXPECT_EQ(applied_temperature_, 25);
  EXPECT_EQ(ticker_.scrolled.size(), 2u);
  EXPECT_EQ(cycle_.CurrentStation(), "KATL");
  EXPECT_EQ(closest_, "KATL - Atlanta");

  // The stored temperature is still 25, the value applied last, so even a step after a load has
  // nothing to send.
  EXPECT_TRUE(cycle_.UpdateClosestStation(TrackingStep::kAfterLoad).ok());
  EXPECT_EQ(changes_.size(), 2u) << "the load left the weather as it was";
  EXPECT_EQ(ticker_.scrolled.size(), 2u);
}

TEST_F(TrackingCycleTest, AnEmptyStationListIsReported) {
  closest_ = "KATL - Atlanta";
  // Emptied after the cycle was built, so the step has to look at the list as it is now.
  stations_.entries.clear();
  EXPECT_EQ(cycle_.UpdateClosestStation().error(), kNoStationFound);
  EXPECT_EQ(frontend_.LastStatus(), kNoStationFound);
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(closest_, "");
}

// The Closest line gives the applied report's time; a report more than four
// hours old by the clock is told on the status line at every step.
TEST_F(TrackingCycleTest, TheReportTimeAndAnOldReportAreShown) {
  // Ages count back from noon: 3 h 7 min gives 08:53, and 26 h 7 min gives 09:53 of the day
  // before, which the caption does not tell apart from today. Exactly 4 hours is not yet old, one
  // minute more is. The warning gives whole hours, rounded down.
  const struct {
    std::optional<int64_t> age_seconds;
    const char* caption;
    const char* warning;  // empty: no warning
  } cases[] = {
      {std::nullopt, "KATL - Atlanta", ""},
      {3 * 3600 + 7 * 60, "KATL - Atlanta 0853Z", ""},
      {4 * 3600, "KATL - Atlanta 0800Z", ""},
      {4 * 3600 + 60, "KATL - Atlanta 0759Z", "KATL's report is 4 hours old"},
      {26 * 3600 + 7 * 60, "KATL - Atlanta 0953Z",
       "KATL's report is 26 hours old"},
  };
  FlyTo(33.6, -84.4);
  // The switch is done before the loop, so that the steps inside it all stay on KATL and show that
  // the report's time and age are looked up without a switch too.
  ASSERT_TRUE(cycle_.UpdateClosestStation().ok());  // switches to KATL
  for (const auto& c : cases) {
    report_times_.clear();
    if (c.age_seconds) report_times_["KATL"] = kNow - *c.age_seconds;
    // The statuses are emptied before each of the two steps, so the second one passes only if the
    // warning is told again.
    for (int step = 0; step < 2; ++step) {
      frontend_.statuses.clear();
      EXPECT_TRUE(cycle_.UpdateClosestStation().ok());
      EXPECT_EQ(closest_, c.caption);
      EXPECT_EQ(frontend_.LastStatus(),
                c.warning[0] == '\0' ? "Weather Engine Active" : c.warning)
          << c.caption << " step " << step;
    }
  }
}

}  // namespace
}  // namespace vantrel
