#include "program/tracking_cycle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/position_tessmet.h"
#include "testing/recording_frontend.h"

namespace vantrel {
namespace {

using testing::PositionTessmet;
using testing::RecordingFrontend;

class FakeTicker final : public TickerPort {
 public:
  bool StripVisible() const override { return visible; }
  void ScrollTicker(std::string_view text) override {
    scrolled.emplace_back(text);
  }

  bool visible = false;
  std::vector<std::string> scrolled;
};

class TrackingCycleTest : public ::testing::Test {
 protected:
  TrackingCycleTest()
      : cycle_(TrackingEnvironment{
            tessmet_, stations_, frontend_, ticker_,
            [this](std::string_view id) -> Result<StationWeather> {
              read_id_ = id;
              StationWeather weather;
              weather.weather.t0Deg = stored_temperature_;
              return weather;
            },
            [this](const StationWeather& weather) -> Result<void> {
              changes_.push_back(read_id_);
              applied_temperature_ = weather.weather.t0Deg;
              if (change_failure_) return Error(*change_failure_);
              return {};
            },
            [](std::string_view id) {
              return "Briefing of " + std::string(id);
            },
            [this](std::string_view caption) { closest_ = caption; }}) {
    stations_.entries = {{"KATL", 33.63, -84.43, "Atlanta", "GA", "US"},
                         {"KATLX", 40.0, -80.0, "Farther", "PA", "US"},
                         {"EGLL", 51.47, -0.45, "London", "", "GB"}};
  }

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
  std::optional<std::string> change_failure_;
  std::string closest_;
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
  EXPECT_TRUE(cycle_.UpdateClosestStation().ok());
  EXPECT_EQ(ticker_.scrolled.size(), 1u);
}

TEST_F(TrackingCycleTest, AFailingStepReportsAndTriesAgainNextTime) {
  FlyTo(33.6, -84.4);
  closest_ = "EGLL - London";
  tessmet_.missing = "Tessmet.so not found";
  EXPECT_EQ(cycle_.UpdateClosestStation().error(), "Tessmet.so not found");
  EXPECT_EQ(frontend_.LastStatus(), "Tessmet.so not found");
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(closest_, "") << "no station applies without a position";

  tessmet_.missing.reset();
  change_failure_ = "Weather not applied: no weather stored for KATL";
  EXPECT_EQ(cycle_.UpdateClosestStation().error(), *change_failure_);
  EXPECT_EQ(frontend_.LastStatus(), *change_failure_);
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

  EXPECT_TRUE(cycle_.UpdateClosestStation(TrackingStep::kAfterLoad).ok());
  EXPECT_EQ(changes_.size(), 2u) << "the load left the weather as it was";
  EXPECT_EQ(ticker_.scrolled.size(), 2u);
}

TEST_F(TrackingCycleTest, AnEmptyStationListIsReported) {
  closest_ = "KATL - Atlanta";
  stations_.entries.clear();
  EXPECT_EQ(cycle_.UpdateClosestStation().error(), kNoStationFound);
  EXPECT_EQ(frontend_.LastStatus(), kNoStationFound);
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(closest_, "");
}

}  // namespace
}  // namespace vantrel
