#include "simweather/apply_weather.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simweather/standin_folder.h"
#include "testing/recording_frontend.h"

namespace vantrel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::RecordingFrontend;
using testing::StandinFolder;

// Every value distinct and exact in binary, so each one can be told apart
// in the recorded lines.
SimWeather SampleWeather() {
  // The expected strings in the tests repeat these numbers, so a change here has to be made there
  // too. The surface temperature of 59 is well above freezing, which is why the precipitation line
  // ends in 1 unless a test lowers it.
  SimWeather w;
  w.t0Alt = 100, w.t0Deg = 59, w.t1alt = 3000, w.t1Deg = 50;
  w.t2Alt = 6000, w.t2Deg = 40, w.t3alt = 9000, w.t3Deg = 30;
  w.cl1Base = 2500, w.cl1Top = 3500, w.Cl1Coverage = 4, w.Cl1Dev = 150;
  w.Cl1Icing = 1, w.Cl1Turb = 12.5;
  w.cl2Base = 8000, w.cl2Top = 9000, w.Cl2Coverage = 2, w.Cl2Dev = 200;
  w.Cl2Icing = 3, w.Cl2Turb = 7.25;
  w.w0Depth = 1000, w.w0Spd = 12, w.w0Dir = 270, w.w0Turb = 5.5;
  w.w0Gust = 20;
  w.w1Base = 1000, w.w1Top = 5000, w.w1Spd = 20, w.w1Dir = 280;
  w.w1Turb = 3.5, w.w1Gust = 21;
  w.w2Base = 5000, w.w2Top = 12000, w.w2Spd = 35, w.w2Dir = 290;
  w.w2Turb = 2.5, w.w2Gust = 22;
  w.w3Base = 12000, w.w3Top = 30000, w.w3Spd = 60, w.w3Dir = 300;
  w.w3Turb = 1.5, w.w3Gust = 23;
  w.Pressure = 1015.25, w.Visibility = 6.5, w.Precip = 2;
  return w;
}

// The defaults let the sample weather through unchanged: its highest turbulence is 12.5 against a
// cap of 100, its visibility 6.5 against 30, and wind is on. A test then passes only the limit it
// is about.
HostSettings Settings(int16_t max_turb = 100, int16_t unlimited_vis = 30,
                      bool wind = true) {
  HostSettings settings;
  settings.MaxTurb = max_turb;
  settings.UnlimitedVis = unlimited_vis;
  settings.Wind = wind;
  return settings;
}

// One application through the stand-in library in a folder of its own.
class ApplyWeatherTest : public ::testing::Test {
 protected:
  // The library has to be in the folder before Apply loads it. An altitude of 2000 is under the
  // 18000 at which the reported pressure is no longer used, so 1015.25 reaches the log as it is.
  void SetUp() override {
    folder_.InstallLibrary();
    folder_.SetAircraft(51.5, -0.25, 2000);
  }

  // Each call makes a new TessmetLibrary on the same folder. The log carries on from one call to
  // the next, so a test that applies twice finds both sets of lines in it.
  void Apply(const SimWeather& weather,
             const HostSettings& settings = Settings(),
             const CustomWeather& custom = CustomWeather{},
             CloudTypes types = {8, 0}) {
    TessmetLibrary tessmet(folder_.LibraryPath());
    const Result<void> applied =
        ApplyWeather(weather, types, {settings, custom}, tessmet, frontend_);
    // A failed ASSERT leaves only this helper, not the test that called it. The test goes on to
    // its own expectations, and they look at whatever was logged.
    ASSERT_TRUE(applied.ok()) << applied.error();
  }

  StandinFolder folder_;
  RecordingFrontend frontend_;
};

// The second cloud layer is sent before the first. The cloud types go by layer and not by sending
// order: of {10, 8}, the 10 shows up in the upd_cloud1 line and the 8 in the upd_cloud2 line, each
// after the deviation.
TEST_F(ApplyWeatherTest, SendsEveryLayerInOrderWithItsArguments) {
  Apply(SampleWeather(), Settings(), CustomWeather{}, {10, 8});
  EXPECT_THAT(
      folder_.LoggedCalls(),
      ElementsAre("upd_temps 100 59 3000 50 6000 40 9000 30 1015.25",
                  "upd_visib 6.5", "upd_cloud2 8000 9000 2 200 8 3 7.25",
                  "upd_cloud1 2500 3500 4 150 10 1 12.5",
                  "upd_wind0 1000 12 270 5.5 20",
                  "upd_wind1 1000 5000 20 280 3.5 21",
                  "upd_wind2 5000 12000 35 290 2.5 22",
                  "upd_wind3 12000 30000 60 300 1.5 23", "upd_RainSnow 2 1"));
  EXPECT_THAT(frontend_.statuses, ElementsAre("Weather Engine Active"));
}

// The whole list of names is compared, so a single wind call would fail the test. The overrides
// are switched on here to show that they cannot bring wind back once the host setting turns it
// off.
TEST_F(ApplyWeatherTest, WindOffSendsNoWindAndIgnoresWindOverrides) {
  CustomWeather custom;
  custom.CustomWindInUse = true;
  custom.CustomW0SpdLimit = 5;
  custom.CustomW1Spd = 99;
  Apply(SampleWeather(), Settings(100, 30, false), custom);
  EXPECT_THAT(folder_.CallNames(),
              ElementsAre("upd_temps", "upd_visib", "upd_cloud2", "upd_cloud1",
                          "upd_RainSnow"));
}

// The expected value is text because it is pasted into a whole log line. It has to be written the
// way the log prints it, so 50 and not 50.0.
struct TurbulenceCase {
  int16_t max_turb;
  double reported;
  const char* sent;
};

// Each case gets a fixture object of its own, and with it a new folder and an empty log. That is
// why the test can expect exactly one line per entry point.
class TurbulenceCapTest : public ApplyWeatherTest,
                          public ::testing::WithParamInterface<TurbulenceCase> {
};

// All six turbulence fields get the same value, so one expected number serves for every layer. The
// gusts next to them keep their sample values, which shows that the cap does not touch them.
TEST_P(TurbulenceCapTest, CapsEveryTurbulenceAboveTheLimit) {
  const TurbulenceCase c = GetParam();
  SimWeather w = SampleWeather();
  w.Cl1Turb = w.Cl2Turb = w.w0Turb = w.w1Turb = w.w2Turb = w.w3Turb =
      c.reported;
  Apply(w, Settings(c.max_turb));
  const std::string t = c.sent;
  EXPECT_THAT(folder_.CallsOf("upd_cloud2"),
              ElementsAre("upd_cloud2 8000 9000 2 200 0 3 " + t));
  EXPECT_THAT(folder_.CallsOf("upd_cloud1"),
              ElementsAre("upd_cloud1 2500 3500 4 150 8 1 " + t));
  EXPECT_THAT(folder_.CallsOf("upd_wind0"),
              ElementsAre("upd_wind0 1000 12 270 " + t + " 20"));
  EXPECT_THAT(folder_.CallsOf("upd_wind1"),
              ElementsAre("upd_wind1 1000 5000 20 280 " + t + " 21"));
  EXPECT_THAT(folder_.CallsOf("upd_wind2"),
              ElementsAre("upd_wind2 5000 12000 35 290 " + t + " 22"));
  EXPECT_THAT(folder_.CallsOf("upd_wind3"),
              ElementsAre("upd_wind3 12000 30000 60 300 " + t + " 23"));
}

// A value equal to the limit stays, and 50.5 comes down to 50. A limit of 0 is a real limit and
// does not mean "no limit": 0.25 becomes 0. There is no lower bound, so -2 passes through.
INSTANTIATE_TEST_SUITE_P(Limits, TurbulenceCapTest,
                         ::testing::Values(TurbulenceCase{50, 50, "50"},
                                           TurbulenceCase{50, 50.5, "50"},
                                           TurbulenceCase{50, 49.75, "49.75"},
                                           TurbulenceCase{0, 3, "0"},
                                           TurbulenceCase{0, 0.25, "0"},
                                           TurbulenceCase{0, -2, "-2"}));

struct PressureCase {
  double altitude;
  double reported;
  const char* sent;
};

// The altitude is part of the case because it decides whether the reported pressure counts at all.
class PressureTest : public ApplyWeatherTest,
                     public ::testing::WithParamInterface<PressureCase> {};

// The second SetAircraft overwrites the position file written in SetUp. It has to come before
// Apply, which reads the altitude while it runs.
TEST_P(PressureTest, SendsThePressureTheRulesGive) {
  const PressureCase c = GetParam();
  folder_.SetAircraft(51.5, -0.25, c.altitude);
  SimWeather w = SampleWeather();
  w.Pressure = c.reported;
  Apply(w);
  EXPECT_THAT(
      folder_.CallsOf("upd_temps"),
      ElementsAre(std::string("upd_temps 100 59 3000 50 6000 40 9000 30 ") +
                  c.sent));
}

// From 18000 up the pressure is 1013.21 whatever was reported, while 17999.5 still uses the
// report. Below that, values over 1185 are cut to 1185. Values under 847 are not raised to 847 but
// replaced by 1013, so 847 stays and 846.75 turns into 1013.
INSTANTIATE_TEST_SUITE_P(
    Rules, PressureTest,
    ::testing::Values(
        PressureCase{18000, 1015.25, "1013.21"},
        PressureCase{18000, 700, "1013.21"},
        PressureCase{35000, 1200, "1013.21"},
        PressureCase{17999.5, 1015.25, "1015.25"},
        PressureCase{2000, 1185, "1185"}, PressureCase{2000, 1185.5, "1185"},
        PressureCase{2000, 2000, "1185"}, PressureCase{2000, 847, "847"},
        PressureCase{2000, 846.75, "1013"}, PressureCase{2000, 0, "1013"}));

struct VisibilityCase {
  int16_t unlimited_vis;
  double reported;
  const char* sent;
};

class VisibilityTest : public ApplyWeatherTest,
                       public ::testing::WithParamInterface<VisibilityCase> {};

// The order shows only when the cap lies below the floor. With a cap of 0 and a report of 0, the
// floor gives 0.0625 and the cap then gives 0; the other way round the result would be 0.0625.
TEST_P(VisibilityTest, FloorsThenCaps) {
  const VisibilityCase c = GetParam();
  SimWeather w = SampleWeather();
  w.Visibility = c.reported;
  Apply(w, Settings(100, c.unlimited_vis));
  EXPECT_THAT(folder_.CallsOf("upd_visib"),
              ElementsAre(std::string("upd_visib ") + c.sent));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, VisibilityTest,
    ::testing::Values(VisibilityCase{30, 0, "0.0625"},
                      VisibilityCase{30, 0.03125, "0.0625"},
                      VisibilityCase{30, 0.0625, "0.0625"},
                      VisibilityCase{30, 30, "30"},
                      VisibilityCase{30, 45.5, "30"},
                      VisibilityCase{0, 10, "0"}, VisibilityCase{0, 0, "0"}));

// Each override is judged by itself, so a layer can take its altitude from the override and its
// temperature from the report. Since zero means "not set", an override cannot ask for exactly 0
// degrees.
TEST_F(ApplyWeatherTest, TemperatureOverridesOfZeroKeepTheReportedValues) {
  CustomWeather custom;
  custom.CustomTempInUse = true;
  custom.CustomT1Deg = 0;  // keeps 50
  custom.CustomT1Alt = 4000;
  custom.CustomT2Deg = -40;  // below zero is a value like any other
  custom.CustomT2Alt = 0;    // keeps 6000
  custom.CustomT3Deg = 10;
  custom.CustomT3Alt = 20000;
  Apply(SampleWeather(), Settings(), custom);
  EXPECT_THAT(folder_.CallsOf("upd_temps"),
              ElementsAre("upd_temps 100 59 4000 50 6000 -40 20000 10 "
                          "1015.25"));
}

// The values are nonzero and would show up as 1 in the line if CustomTempInUse were not checked
// first.
TEST_F(ApplyWeatherTest, TemperatureOverridesNotInUseChangeNothing) {
  CustomWeather custom;
  custom.CustomT1Deg = 1;
  custom.CustomT1Alt = 1;
  Apply(SampleWeather(), Settings(), custom);
  EXPECT_THAT(folder_.CallsOf("upd_temps"),
              ElementsAre("upd_temps 100 59 3000 50 6000 40 9000 30 "
                          "1015.25"));
}

struct SurfaceLimitCase {
  int16_t limit;
  int32_t reported;
  const char* sent;
};

class SurfaceLimitTest
    : public ApplyWeatherTest,
      public ::testing::WithParamInterface<SurfaceLimitCase> {};

// The limit is a ceiling, not a replacement: with a limit of 10, a speed of 25 becomes 10 but a
// speed of 8 stays 8.
TEST_P(SurfaceLimitTest, OnlyEverLowersTheSurfaceSpeed) {
  const SurfaceLimitCase c = GetParam();
  CustomWeather custom;
  custom.CustomWindInUse = true;
  custom.CustomW0SpdLimit = c.limit;
  SimWeather w = SampleWeather();
  w.w0Spd = c.reported;
  Apply(w, Settings(), custom);
  EXPECT_THAT(
      folder_.CallsOf("upd_wind0"),
      ElementsAre(std::string("upd_wind0 1000 ") + c.sent + " 270 5.5 20"));
}

// Zero and negative limits mean that there is no limit, unlike the turbulence cap, where 0 holds
// everything down to 0.
INSTANTIATE_TEST_SUITE_P(Limits, SurfaceLimitTest,
                         ::testing::Values(SurfaceLimitCase{10, 8, "8"},
                                           SurfaceLimitCase{10, 10, "10"},
                                           SurfaceLimitCase{10, 25, "10"},
                                           SurfaceLimitCase{0, 25, "25"},
                                           SurfaceLimitCase{-5, 25, "25"}));

// Only values above zero count here, so -10 is ignored, whereas a temperature override of -40 is
// used. A direction of 0 keeps the reported one, and 360 is sent as it stands.
TEST_F(ApplyWeatherTest, LayerWindOverridesAboveZeroReplaceTheirValues) {
  CustomWeather custom;
  custom.CustomWindInUse = true;
  custom.CustomW1Spd = 40;
  custom.CustomW1Dir = 0;    // keeps 280
  custom.CustomW2Spd = -10;  // keeps 35
  custom.CustomW2Dir = 90;
  custom.CustomW3Spd = 80;
  custom.CustomW3Dir = 360;
  Apply(SampleWeather(), Settings(), custom);
  EXPECT_THAT(folder_.CallsOf("upd_wind1"),
              ElementsAre("upd_wind1 1000 5000 40 280 3.5 21"));
  EXPECT_THAT(folder_.CallsOf("upd_wind2"),
              ElementsAre("upd_wind2 5000 12000 35 90 2.5 22"));
  EXPECT_THAT(folder_.CallsOf("upd_wind3"),
              ElementsAre("upd_wind3 12000 30000 80 360 1.5 23"));
}

// Wind itself is on here and only CustomWindInUse is off, so the three wind calls are made with
// the reported numbers.
TEST_F(ApplyWeatherTest, WindOverridesNotInUseChangeNothing) {
  CustomWeather custom;
  custom.CustomW0SpdLimit = 5;
  custom.CustomW1Spd = 99;
  custom.CustomW3Dir = 10;
  Apply(SampleWeather(), Settings(), custom);
  EXPECT_THAT(folder_.CallsOf("upd_wind0"),
              ElementsAre("upd_wind0 1000 12 270 5.5 20"));
  EXPECT_THAT(folder_.CallsOf("upd_wind1"),
              ElementsAre("upd_wind1 1000 5000 20 280 3.5 21"));
  EXPECT_THAT(folder_.CallsOf("upd_wind3"),
              ElementsAre("upd_wind3 12000 30000 60 300 1.5 23"));
}

// Both applications write to one log, hence the two lines. The second number is the kind: 2 at 31
// degrees and 1 at 32. The call is made even when the precipitation is 0.
TEST_F(ApplyWeatherTest, SnowBelowFreezingRainFromFreezingUp) {
  SimWeather w = SampleWeather();
  w.Precip = 0;
  w.t0Deg = 31;
  Apply(w);
  w.t0Deg = 32;
  Apply(w);
  EXPECT_THAT(folder_.CallsOf("upd_RainSnow"),
              ElementsAre("upd_RainSnow 0 2", "upd_RainSnow 0 1"));
}

// Records the calls, queries included, to show where the altitude is read.
class FakeTessmet : public Tessmet {
 public:
  // The call is recorded before the error is returned, so a failed opening still appears in the
  // list.
  Result<void> Open() override {
    calls.push_back("Open");
    if (open_error) return Error(*open_error);
    return {};
  }
  double get_curr_lat() override { return Record("get_curr_lat", 0); }
  double get_curr_lon() override { return Record("get_curr_lon", 0); }
  double get_alt() override { return Record("get_alt", altitude); }
  void upd_temps(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                 int32_t, double) override {
    Record("upd_temps", 0);
  }
  void upd_visib(double) override { Record("upd_visib", 0); }
  void upd_cloud1(int32_t, int32_t, double, int32_t, int32_t, int32_t,
                  double) override {
    Record("upd_cloud1", 0);
  }
  void upd_cloud2(int32_t, int32_t, double, int32_t, int32_t, int32_t,
                  double) override {
    Record("upd_cloud2", 0);
  }
  void upd_wind0(int32_t, int32_t, double, double, int32_t) override {
    Record("upd_wind0", 0);
  }
  void upd_wind1(int32_t, double, int32_t, double, double, int32_t) override {
    Record("upd_wind1", 0);
  }
  void upd_wind2(int32_t, double, int32_t, double, double, int32_t) override {
    Record("upd_wind2", 0);
  }
  void upd_wind3(int32_t, double, int32_t, double, double, int32_t) override {
    Record("upd_wind3", 0);
  }
  void upd_RainSnow(double, double) override { Record("upd_RainSnow", 0); }

  std::vector<std::string> calls;
  // Empty means that Open succeeds; a text makes it fail with that text.
  std::optional<std::string> open_error;
  double altitude = 0;

 private:
  // Returning the given result lets a query record itself and answer in one expression. The
  // updates pass 0 and ignore what comes back.
  double Record(const char* name, double result) {
    calls.emplace_back(name);
    return result;
  }
};

// The altitude is asked for once, after Open and ahead of the first update. The position queries
// are recorded too, so the exact list also shows that latitude and longitude are not read.
TEST(ApplyWeatherOrderTest, ReadsTheAltitudeBeforeAnyUpdate) {
  FakeTessmet tessmet;
  RecordingFrontend frontend;
  const HostSettings settings = Settings();
  const CustomWeather custom;
  EXPECT_TRUE(
      ApplyWeather(SampleWeather(), {}, {settings, custom}, tessmet, frontend)
          .ok());
  EXPECT_THAT(tessmet.calls,
              ElementsAre("Open", "get_alt", "upd_temps", "upd_visib",
                          "upd_cloud2", "upd_cloud1", "upd_wind0", "upd_wind1",
                          "upd_wind2", "upd_wind3", "upd_RainSnow"));
}

// The library's own message has to arrive unchanged. Open is the only call made, and no status is
// shown, so the user is not told that weather is active when it is not.
TEST(ApplyWeatherOrderTest, UnreachableLibraryMakesNoCallAndSaysWhy) {
  FakeTessmet tessmet;
  tessmet.open_error = "Cannot load the simulator weather library (gone)";
  RecordingFrontend frontend;
  const HostSettings settings = Settings();
  const CustomWeather custom;
  const Result<void> applied =
      ApplyWeather(SampleWeather(), {}, {settings, custom}, tessmet, frontend);
  EXPECT_FALSE(applied.ok());
  EXPECT_EQ(applied.error(), *tessmet.open_error);
  EXPECT_THAT(tessmet.calls, ElementsAre("Open"));
  EXPECT_THAT(frontend.statuses, IsEmpty());
}

}  // namespace
}  // namespace vantrel
