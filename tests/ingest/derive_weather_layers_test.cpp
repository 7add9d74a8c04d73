#include "ingest/derive_weather_layers.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/numbers.h"
#include "ingest/store_weather_row.h"
#include "ingest/temp_weather_db.h"
#include "testing/numbered.h"
#include "testing/recording_frontend.h"
#include "testing/scripted_random.h"

namespace vantrel {
namespace {

using testing::RecordingFrontend;
using testing::ScriptedRandom;

// The draws of one row in the order they are taken, when both calm-wind
// turbulences of the lower layers take three draws each.
enum Draw {
  // The names are positions in the script, so their order must match the order in which
  // DeriveRowLayers draws. An added, removed or moved draw shifts the positions after it and has
  // to be repeated here.
  kCl1Turb,
  kCl2Turb,
  kCl1Dev,
  kCl2Dev,
  kW0Depth,
  kW0Turb,
  kW1Top,
  kW1Spd,
  kDirection,
  kW1Turb,  // three draws
  // A three-draw turbulence has a single name, so the next entry skips ahead by 3, and kW2Turb + 2
  // means the third of its draws.
  kW1Gust = kW1Turb + 3,
  kW2Top,
  kW2Spd,
  kW2Turb,  // three draws
  kW2Gust = kW2Turb + 3,
  kW3Spd,
  kW3Turb,  // three draws
  kW3Gust = kW3Turb + 3,
  kT3Deg,
  kDrawCount
};

// Every draw 0.5 unless the test says otherwise.
ScriptedRandom DrawsWith(const std::map<int, float>& draws) {
  // The script holds exactly kDrawCount values. It suits rows with calm winds; strong winds take
  // fewer draws and would read the later ones from the wrong positions.
  std::vector<float> script(kDrawCount, 0.5f);
  for (const auto& [index, value] : draws) script[index] = value;
  return ScriptedRandom(script);
}

// Draws for which floor(60 R + 1) + 239 is the given direction aloft.
float DirectionDraw(int direction) {
  // The half aims at the middle of the interval, so float rounding cannot tip the result into a
  // neighbouring degree. For 250 the draw is 10.5 / 60 = 0.175; then 60 * 0.175 + 1 is 11.5, which
  // rounds down to 11, and 11 + 239 = 250. Directions from 240 to 299 can be asked for.
  return (static_cast<float>(direction - 239) - 0.5f) / 60.0f;
}

// A report with one cloud layer. The second layer keeps a base and top of 0, which several tests
// below rely on as "no second layer".
WeatherRow ReportedRow() {
  WeatherRow row;
  row.ID = "KATL";
  row.cl1Base = 1000;
  row.cl1Top = 4400;
  row.t0Deg = 20;
  row.w0Dir = 350;
  row.w0Spd = 10;
  return row;
}

// Draws that differ from 0.5 make it visible when a value uses the wrong position. The expected
// numbers are tied to these draws and to ReportedRow, so a change in either means working them out
// again.
TEST(DeriveRowLayersTest, EveryValueOfOneRowToTheUnit) {
  WeatherRow row = ReportedRow();
  ScriptedRandom random = DrawsWith({{kCl2Turb, 0.9f},
                                     {kCl2Dev, 0.99f},
                                     {kDirection, DirectionDraw(250)},
                                     {kW1Gust, 0.1f},
                                     {kW2Top, 0.0f},
                                     {kW2Turb + 2, 0.25f},
                                     {kW2Gust, 0.75f},
                                     {kW3Spd, 0.99f},
                                     {kW3Gust, 0.25f}});
  DeriveRowLayers(row, StationFacts{100, true}, random);
  EXPECT_EQ(random.taken(), static_cast<size_t>(kDrawCount));

  EXPECT_DOUBLE_EQ(row.Cl1Turb, 3400 * 0.5 * 3 / 350 * 10);
  EXPECT_DOUBLE_EQ(row.Cl2Turb, 0);
  EXPECT_EQ(row.Cl1Icing, 0) << "68 F at the surface: far above the band";
  EXPECT_EQ(row.Cl1Dev, 300);
  EXPECT_EQ(row.Cl2Dev, 0) << "no second layer, though a draw was made";
  EXPECT_DOUBLE_EQ(row.w0Turb, 5);
  EXPECT_EQ(row.w1Spd, 15);
  // The three draws are multiplied together: 0.5 * 0.5 * 0.5 = 0.125. In layer 2 the third draw is
  // 0.25, which halves the product to 0.0625.
  EXPECT_DOUBLE_EQ(row.w1Turb, 0.125 * 10 * 2);
  EXPECT_EQ(row.w1Gust, 1);
  EXPECT_EQ(row.w2Spd, 35);
  EXPECT_DOUBLE_EQ(row.w2Turb, 0.0625 * 10 * 4);
  EXPECT_EQ(row.w2Gust, 0);
  EXPECT_EQ(row.w3Spd, 64);
  EXPECT_DOUBLE_EQ(row.w3Turb, 0.125 * 10 * 5);
  EXPECT_EQ(row.w3Gust, 0);
  // The turn from 350 to 250 is -100, and a third of it rounds down to -34 for each layer. The
  // rounding adds up, so layer 3 ends at 248 and not at 250.
  EXPECT_EQ(row.w1Dir, 316);
  EXPECT_EQ(row.w2Dir, 282);
  EXPECT_EQ(row.w3Dir, 248);

  // 100 m is 328 ft; every height is now above sea level.
  EXPECT_EQ(row.cl1Base, 1328);
  EXPECT_EQ(row.cl1Top, 4728);
  EXPECT_EQ(row.cl2Base, 0);
  EXPECT_EQ(row.cl2Top, 0) << "a layer without a top is not lifted";
  EXPECT_EQ(row.w0Depth, 5328);
  // Each wind layer starts where the one below it ends, and the lift by 328 ft keeps them joined.
  EXPECT_EQ(row.w1Base, 5328);
  EXPECT_EQ(row.w1Top, 16328);
  EXPECT_EQ(row.w2Base, 16328);
  EXPECT_EQ(row.w2Top, 22328);
  EXPECT_EQ(row.w3Base, 22328);
  EXPECT_EQ(row.w3Top, 80328);
  EXPECT_EQ(row.t0Alt, 328);
  // The three upper temperature heights are fixed levels and are not raised by the station's
  // elevation.
  EXPECT_EQ(row.t1alt, 20000);
  EXPECT_EQ(row.t2Alt, 30000);
  EXPECT_EQ(row.t3alt, 40000);

  // 20, -16, -34 and -43 C in Fahrenheit, each rounded down.
  EXPECT_EQ(row.t0Deg, 68);
  EXPECT_EQ(row.t1Deg, 3);
  EXPECT_EQ(row.t2Deg, -30);
  EXPECT_EQ(row.t3Deg, -46);
}

struct TurnCase {
  int16_t surface;
  int aloft;
  int16_t w1Dir, w2Dir, w3Dir;
};

// GoogleTest finds this by argument type and uses it to print the parameter of a failing case in
// readable form.
void PrintTo(const TurnCase& c, std::ostream* out) {
  *out << c.surface << " toward " << c.aloft;
}

class WindTurnTest : public ::testing::TestWithParam<TurnCase> {};

// The shorter way round is taken, and a third of it, rounded down, is added for each layer. From
// 240 to 299 a third of 59 is 19, which gives 259, 278 and 297.
TEST_P(WindTurnTest, TurnsAThirdOfTheWayPerLayer) {
  const TurnCase& turn = GetParam();
  WeatherRow row = ReportedRow();
  row.w0Dir = turn.surface;
  ScriptedRandom random = DrawsWith({{kDirection, DirectionDraw(turn.aloft)}});
  DeriveRowLayers(row, StationFacts{}, random);
  EXPECT_EQ(row.w1Dir, turn.w1Dir);
  EXPECT_EQ(row.w2Dir, turn.w2Dir);
  EXPECT_EQ(row.w3Dir, turn.w3Dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindTurnTest,
    ::testing::Values(
        // At or above the wind aloft: the direct turn, a third of -100.
        TurnCase{350, 250, 316, 282, 248},
        // Anticlockwise is shorter: -20 becomes 340.
        TurnCase{10, 280, 340, 310, 280},
        // Both ways are 180: clockwise wins.
        TurnCase{100, 280, 160, 220, 280}, TurnCase{250, 250, 250, 250, 250},
        TurnCase{240, 299, 259, 278, 297},
        // A direction of exactly 0 stays 0; below it wraps.
        TurnCase{30, 300, 0, 330, 300}, TurnCase{0, 240, 320, 280, 240}));

// The ground turbulence is the draw times the wind speed, so even a draw of 0.9 gives 0 in calm
// air.
TEST(DeriveRowLayersTest, CalmWindNeverGoesBelowZero) {
  WeatherRow row = ReportedRow();
  row.w0Spd = 0;
  ScriptedRandom random = DrawsWith({{kW0Turb, 0.9f}, {kW1Spd, 0.0f}});
  DeriveRowLayers(row, StationFacts{}, random);
  EXPECT_DOUBLE_EQ(row.w0Turb, 0);
  EXPECT_EQ(row.w1Spd, 0) << "-3 is raised to 0";
}

TEST(DeriveRowLayersTest, StrongWindTakesOneTurbulenceDrawPerLayer) {
  WeatherRow row = ReportedRow();
  row.w0Spd = 80;
  // w1Spd 85 and above: one draw for each layer's turbulence.
  ScriptedRandom random(std::vector<float>(kDrawCount - 6, 0.5f));
  DeriveRowLayers(row, StationFacts{}, random);
  EXPECT_EQ(random.taken(), static_cast<size_t>(kDrawCount - 6));
  EXPECT_EQ(row.w1Spd, 85);
  EXPECT_DOUBLE_EQ(row.w1Turb, 10);
  EXPECT_DOUBLE_EQ(row.w2Turb, 20);
  EXPECT_DOUBLE_EQ(row.w3Turb, 25);
}

// Covers two effects of a base at 0: the turbulence runs into its upper limit, and the deviation
// is 0 although its draw is 0.5.
TEST(DeriveRowLayersTest, TurbulenceIsCappedAt255) {
  WeatherRow row = ReportedRow();
  row.cl1Base = 0;
  row.cl1Top = 3400;
  ScriptedRandom random = DrawsWith({{kCl1Turb, 0.99f}});
  DeriveRowLayers(row, StationFacts{}, random);
  EXPECT_DOUBLE_EQ(row.Cl1Turb, 255) << "291 before the cap";
  EXPECT_EQ(row.Cl1Dev, 0) << "a layer based at 0 has no deviation";
}

// From -10 the first level is 36 degrees colder, at -46, and needs no limit. The other two would
// fall below -60 and -70 and are held there.
TEST(DeriveRowLayersTest, TemperaturesAloftHaveFloors) {
  WeatherRow row = ReportedRow();
  row.t0Deg = -10;
  ScriptedRandom random = DrawsWith({{kT3Deg, 0.99f}});
  DeriveRowLayers(row, StationFacts{0, false}, random);
  EXPECT_EQ(row.t0Deg, -10) << "not a Celsius station: left as it is";
  EXPECT_EQ(row.t1Deg, -46);
  EXPECT_EQ(row.t2Deg, -60) << "from -64";
  EXPECT_EQ(row.t3Deg, -70) << "from -77";
}

struct IcingCase {
  int16_t t0Deg;
  bool celcius;
  int32_t base, top;
  int16_t icing;
};

void PrintTo(const IcingCase& c, std::ostream* out) {
  *out << c.t0Deg << (c.celcius ? " C" : " F") << " from " << c.base << " to "
       << c.top;
}

class CloudIcingTest : public ::testing::TestWithParam<IcingCase> {};

// The air cools by 3.5 F per 1000 ft, and a layer ices if its base or its top lies between about
// 22 and 34 F. From -5 C, or 23 F, a base at 200 ft is at 22.3 and ices, while one at 300 ft is at
// 21.95 and does not. For -1 C the rounding decides: 30 - 8.05 is 21.95 at 2300 ft, but 30.2 would
// give 22.15.
TEST_P(CloudIcingTest, TestedInWholeDegreesFahrenheit) {
  const IcingCase& c = GetParam();
  WeatherRow row = ReportedRow();
  row.t0Deg = c.t0Deg;
  row.cl1Base = c.base;
  row.cl1Top = c.top;
  // Both layers get the same heights, so one expected value shows that they follow the same rule.
  row.cl2Base = c.base;
  row.cl2Top = c.top;
  ScriptedRandom random = DrawsWith({});
  DeriveRowLayers(row, StationFacts{0, c.celcius}, random);
  EXPECT_EQ(row.Cl1Icing, c.icing);
  EXPECT_EQ(row.Cl2Icing, c.icing);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloudIcingTest,
    ::testing::Values(
        // 27 C is 80 F: a warm cloud does not ice.
        IcingCase{27, true, 0, 700, 0},
        // Already Fahrenheit: 27 at the base is in the band.
        IcingCase{27, false, 0, 700, 1},
        // 0 C is 32 F at the base.
        IcingCase{0, true, 0, 700, 1},
        // 20 C is 68 F: 34 F is reached at 9714 ft, the top only.
        IcingCase{20, true, 5000, 9800, 1},
        // -5 C is 23 F: 22.3 at 200 ft, 21.95 at 300.
        IcingCase{-5, true, 200, 300, 1}, IcingCase{-5, true, 300, 400, 0},
        // -1 C is 30.2, rounded down to 30.
        IcingCase{-1, true, 2300, 3000, 0}));

// Adding -33 lowers the heights: 1000 becomes 967. Cutting -32.81 off toward zero would give -32
// and a base of 968.
TEST(DeriveRowLayersTest, AStationBelowSeaLevelRoundsItsElevationDown) {
  WeatherRow row = ReportedRow();
  ScriptedRandom random = DrawsWith({});
  DeriveRowLayers(row, StationFacts{-10, true}, random);
  // -10 m is -32.81 ft, and the elevation is the whole number below it.
  EXPECT_EQ(row.t0Alt, -33);
  EXPECT_EQ(row.cl1Base, 967);
  EXPECT_EQ(row.cl1Top, 4367);
  EXPECT_EQ(row.w3Top, 79967);
  EXPECT_EQ(row.cl2Base, 0) << "no second layer to lower";
}

// The cloud from 1000 to 4400 ft meets no icing temperature of its own here, so the 1 can only be
// the value set beforehand.
TEST(DeriveRowLayersTest, IcingFoundEarlierIsNeverCleared) {
  WeatherRow row = ReportedRow();
  row.Cl1Icing = 1;
  ScriptedRandom random = DrawsWith({});
  DeriveRowLayers(row, StationFacts{}, random);
  EXPECT_EQ(row.Cl1Icing, 1);
}

class DeriveWeatherLayersTest : public ::testing::Test {
 protected:
  // Tests call writer_.Write() after their last Store and before they derive, so that the rows are
  // in the table.
  void Store(const std::string& id) {
    WeatherRow row = ReportedRow();
    row.ID = id;
    StoreWeatherRow(writer_, row, counts_, frontend_);
  }

  // The order of these members matters: the database is opened from temp_, and the writer is built
  // on the database. They are destroyed in reverse, so the writer goes before the database it
  // uses. no_sync_ exists to run its call between the two.
  testing::TempWeatherDb temp_;
  Database db_{temp_.database()};
  bool no_sync_ = testing::SkipDiskSync(db_);
  WeatherRowWriter writer_{db_};
  LoadCounts counts_;
  RecordingFrontend frontend_;
};

TEST_F(DeriveWeatherLayersTest, DerivesEveryRowOnceAndShowsProgress) {
  temp_.AddStations({{"KATL", 100, true, "3338N", "08426W"},
                     {"K\";X", 1000, false, "3338N", "08426W"}});
  for (const char* id : {"KATL", "K\";X", "ZZZZ"}) Store(id);
  ScriptedRandom random = ScriptedRandom::Always(0.5f);
  EXPECT_TRUE(DeriveWeatherLayers(db_, writer_, random, counts_, frontend_));
  EXPECT_EQ(counts_.ProcessedCount, 3);
  EXPECT_EQ(frontend_.statuses,
            (std::vector<std::string>{"Processing 33 percent complete.",
                                      "Processing 67 percent complete.",
                                      "Processing 100 percent complete."}));
  EXPECT_EQ(frontend_.progress_points, 3);

  // Dew keeps the temperature as reported, before the second pass.
  Statement rows = db_.Prepare(
      "SELECT ID, t0Alt, t0Deg, cl1Base, Dew FROM Weather ORDER BY rowid");
  const std::vector<std::tuple<std::string, int, int, int>> expected = {
      {"KATL", 328, 68, 1328},
      {"K\";X", 3281, 20, 4281},  // found despite the quote; not Celsius
      {"ZZZZ", 0, 68, 1000}};     // no station: sea level, Celsius
  for (const auto& [id, t0Alt, t0Deg, cl1Base] : expected) {
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.ColumnText(0), id);
    EXPECT_EQ(rows.ColumnInt(1), t0Alt) << id;
    EXPECT_EQ(rows.ColumnInt(2), t0Deg) << id;
    EXPECT_EQ(rows.ColumnInt(3), cl1Base) << id;
    EXPECT_EQ(rows.ColumnInt(4), 20) << id;
  }
  EXPECT_FALSE(rows.Step());
}

// Puts its own text on the status line whenever events run, as the tracking
// cycle does when its timer fires in the middle of a load.
class TrackingCycleFrontend : public RecordingFrontend {
 public:
  void ProgressPoint() override {
    RecordingFrontend::ProgressPoint();
    ShowStatus("Weather Engine Active");
  }
};

TEST_F(DeriveWeatherLayersTest, TheProgressTextComesBackAfterEveryRow) {
  for (int i = 0; i < 250; ++i) Store(testing::Numbered("K", 100 + i));
  ScriptedRandom random = ScriptedRandom::Always(0.5f);
  TrackingCycleFrontend frontend;
  EXPECT_TRUE(DeriveWeatherLayers(db_, writer_, random, counts_, frontend));
  ASSERT_EQ(frontend.statuses.size(), 500u);
  for (size_t row = 0; row < 250; ++row) {
    const int percent =
        static_cast<int>(RoundHalfEven((row + 1) / 250.0 * 100));
    EXPECT_EQ(frontend.statuses[2 * row],
              "Processing " + std::to_string(percent) + " percent complete.")
        << "after row " << row + 1;
  }
}

TEST_F(DeriveWeatherLayersTest, NoReportKeptIsNoRowToDerive) {
  ScriptedRandom random = ScriptedRandom::Always(0.5f);
  EXPECT_FALSE(DeriveWeatherLayers(db_, writer_, random, counts_, frontend_));
  EXPECT_TRUE(frontend_.statuses.empty());
}

}  // namespace
}  // namespace vantrel
