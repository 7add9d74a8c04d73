#include "simweather/change_station.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "simweather/standin_folder.h"
#include "testing/numbered.h"
#include "testing/recording_frontend.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"

namespace vantrel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::RecordingFrontend;
using testing::StandinFolder;

// A column value of a fixture row; monostate stands for NULL.
using Value = std::variant<std::monostate, int64_t, double, std::string>;
using Fields = std::vector<std::pair<std::string, Value>>;

// A stored row with every field the station change reads, exact in binary.
Fields SampleRow(const std::string& id) {
  // Many whole-number quantities are stored as doubles here, such as the wind speeds, and still
  // have to come out as integers in the log. The type written in front of a number picks the
  // column value's type, so int64_t{100} is bound as an integer and 59.0 as a double.
  return {{"ID", id},
          {"t0Alt", int64_t{100}},
          {"t0Deg", 59.0},
          {"t1alt", int64_t{3000}},
          {"t1Deg", 50.0},
          {"t2Alt", int64_t{6000}},
          {"t2Deg", 40.0},
          {"t3alt", int64_t{9000}},
          {"t3Deg", 30.0},
          {"cl1Base", 2500.0},
          {"cl1Top", 3500.0},
          {"Cl1Coverage", 4.0},
          {"Cl1Dev", 150.0},
          {"Cl1Icing", 1.0},
          {"Cl1Turb", 12.5},
          {"cl2Base", 8000.0},
          {"cl2Top", 9000.0},
          {"Cl2Coverage", 2.0},
          {"Cl2Dev", 200.0},
          {"Cl2Icing", 3.0},
          {"Cl2Turb", 7.25},
          {"w0Depth", 1000.0},
          {"w0Spd", 12.0},
          {"w0Dir", 270.0},
          {"w0Turb", 5.5},
          {"w0Gust", 20.0},
          {"w1Base", 1000.0},
          {"w1Top", 5000.0},
          {"w1Spd", 20.0},
          {"w1Dir", 280.0},
          {"w1Turb", 3.5},
          {"w1Gust", 21.0},
          {"w2Base", 5000.0},
          {"w2Top", 12000.0},
          {"w2Spd", 35.0},
          {"w2Dir", 290.0},
          {"w2Turb", 2.5},
          {"w2Gust", 22.0},
          {"w3Base", 12000.0},
          {"w3Top", 30000.0},
          {"w3Spd", 60.0},
          {"w3Dir", 300.0},
          {"w3Turb", 1.5},
          {"w3Gust", 23.0},
          {"Pressure", 1015.25},
          {"Visibility", 6.5},
          {"Precip", int64_t{0}},
          {"Thunder", int64_t{0}}};
}

// Works on a copy, so the caller has to use the returned row. A name that is not in the row
// changes nothing and gives no error, so a misspelt column would leave the sample value in place.
Fields With(Fields fields, const std::string& name, Value value) {
  for (auto& [field, old] : fields) {
    if (field == name) old = std::move(value);
  }
  return fields;
}

class ChangeStationTest : public ::testing::Test {
 protected:
  // The database file does not exist yet, so it is opened in the mode that creates it, and the
  // schema has to be there before the first Store. The limits lie above the sample's turbulence
  // and visibility, so neither alters what is sent.
  void SetUp() override {
    folder_.InstallLibrary();
    folder_.SetAircraft(51.5, -0.25, 2000);
    Database db(DatabaseFile(), Database::Mode::kReadWriteCreate);
    CreateSchema(db);
    settings_.MaxTurb = 100;
    settings_.UnlimitedVis = 30;
    settings_.Wind = true;
  }

  std::filesystem::path DatabaseFile() const {
    return folder_.path() / kDatabaseFileName;
  }

  // Column names come from the test's own table; values are bound.
  void Store(const Fields& fields) {
    // The names and the question marks grow in the same loop, which keeps each mark in step with
    // its column.
    Database db(DatabaseFile());
    std::string names;
    std::string marks;
    for (const auto& field : fields) {
      names += (names.empty() ? "" : ", ") + field.first;
      marks += marks.empty() ? "?" : ", ?";
    }
    // Declared after the database, so it is destroyed before the connection it was prepared on.
    Statement insert = db.Prepare("INSERT INTO Weather (" + names +
                                  ") VALUES (" + marks + ")");
    // SQLite counts parameters from 1, not 0.
    int index = 1;
    for (const auto& field : fields) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branch not taken is dropped at compile time for each type, so Bind does not have
            // to accept a monostate.
            if constexpr (std::is_same_v<T, std::monostate>) {
              insert.BindNull(index);
            } else {
              insert.Bind(index, v);
            }
          },
          field.second);
      ++index;
    }
    // Preparing and binding store nothing; the row is written by this step.
    insert.Step();
  }

  // Hands the result back instead of asserting on it, because many tests expect a failure and read
  // its message.
  Result<void> Change(const std::string& id) {
    TessmetLibrary tessmet(folder_.LibraryPath());
    return ChangeStation(id, DatabaseFile(), {settings_, custom_}, tessmet,
                         frontend_);
  }

  StandinFolder folder_;
  HostSettings settings_;
  CustomWeather custom_;
  RecordingFrontend frontend_;
};

// Halves go to the even neighbour: 100.5 gives 100 and 12.5 gives 12, where rounding up would give
// 101 and 13, while 3001.5 gives 3002. Turbulence is not rounded, so 12.75 arrives whole.
TEST_F(ChangeStationTest, AppliesTheStoredRowRoundingHalvesToEven) {
  Fields row = SampleRow("EGLL");
  row = With(row, "t0Alt", 100.5);    // 100
  row = With(row, "t1alt", 3001.5);   // 3002
  row = With(row, "w0Spd", 12.5);     // 12
  row = With(row, "w0Dir", 270.5);    // 270, then sent as a double
  row = With(row, "w1Top", 5000.5);   // 5000, then sent as a double
  row = With(row, "Cl1Turb", 12.75);  // kept as it is
  Store(row);
  EXPECT_TRUE(Change("EGLL").ok());
  EXPECT_THAT(
      folder_.LoggedCalls(),
      ElementsAre("upd_temps 100 59 3002 50 6000 40 9000 30 1015.25",
                  "upd_visib 6.5", "upd_cloud2 8000 9000 2 200 8 3 7.25",
                  "upd_cloud1 2500 3500 4 150 8 1 12.75",
                  "upd_wind0 1000 12 270 5.5 20",
                  "upd_wind1 1000 5000 20 280 3.5 21",
                  "upd_wind2 5000 12000 35 290 2.5 22",
                  "upd_wind3 12000 30000 60 300 1.5 23", "upd_RainSnow 0 1"));
  EXPECT_THAT(frontend_.statuses, ElementsAre("Weather Engine Active"));
}

// Whole codes 1 to 9 are halved, rounding up: 3 and 4 give 2, and 9 gives 5. Outside that the
// value passes through, as 10 does. So do fractions: 8.75 is not first rounded to 9, which would
// have given 5.
TEST_F(ChangeStationTest, MapsTheStoredPrecipitationCode) {
  const std::vector<std::pair<Value, std::string>> cases = {
      {int64_t{0}, "0"}, {int64_t{1}, "1"},   {int64_t{2}, "1"},
      {int64_t{3}, "2"}, {int64_t{4}, "2"},   {int64_t{5}, "3"},
      {int64_t{6}, "3"}, {int64_t{7}, "4"},   {int64_t{8}, "4"},
      {int64_t{9}, "5"}, {int64_t{10}, "10"}, {2.5, "2.5"},
      {-1.0, "-1"},      {8.75, "8.75"}};
  std::vector<std::string> expected;
  // Each case has an id of its own, so the rows can pile up in one database. The lines pile up in
  // one log as well and are compared as a list at the end.
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string id =
        testing::Numbered("P", static_cast<long long>(100 + i));
    Store(With(SampleRow(id), "Precip", cases[i].first));
    ASSERT_TRUE(Change(id).ok());
    expected.push_back("upd_RainSnow " + cases[i].second + " 1");
  }
  EXPECT_EQ(folder_.CallsOf("upd_RainSnow"), expected);
}

// The two strings run from the base through top, coverage and deviation to the type; the test adds
// the icing and turbulence that follow.
struct CloudCase {
  Value thunder;
  Value cl1_base;
  Value cl2_base;
  std::string cloud1;  // the recorded line's base and type
  std::string cloud2;
};

// Thunder gives the first layer type 10 at any height and leaves the second alone. Otherwise a
// base up to 20000 gives 8 and a higher one 0. The rounded base is what counts: 20000.5 rounds to
// 20000 and gives 8, while 20000.5000001 rounds to 20001 and gives 0. A NULL Thunder is not an
// error, but the first layer then gets 0 even at 1000.
TEST_F(ChangeStationTest, DerivesTheCloudTypes) {
  const std::vector<CloudCase> cases = {
      {int64_t{1}, 25000.0, 8000.0, "25000 3500 4 150 10", "8000 9000 2 200 8"},
      {int64_t{1}, 1000.0, 8000.0, "1000 3500 4 150 10", "8000 9000 2 200 8"},
      {int64_t{0}, 20000.0, 20000.0, "20000 3500 4 150 8",
       "20000 9000 2 200 8"},
      {int64_t{0}, 20001.0, 20001.0, "20001 3500 4 150 0",
       "20001 9000 2 200 0"},
      {int64_t{0}, 20000.5, 20000.5, "20000 3500 4 150 8",
       "20000 9000 2 200 8"},
      {int64_t{0}, 20000.5000001, 20000.5000001, "20001 3500 4 150 0",
       "20001 9000 2 200 0"},
      {int64_t{1}, 20001.0, 20001.0, "20001 3500 4 150 10",
       "20001 9000 2 200 0"},
      {std::monostate{}, 1000.0, 1000.0, "1000 3500 4 150 0",
       "1000 9000 2 200 8"},
  };
  std::vector<std::string> cloud1;
  std::vector<std::string> cloud2;
  for (size_t i = 0; i < cases.size(); ++i) {
    const CloudCase& c = cases[i];
    const std::string id =
        testing::Numbered("C", static_cast<long long>(100 + i));
    Fields row = With(SampleRow(id), "Thunder", c.thunder);
    row = With(row, "cl1Base", c.cl1_base);
    row = With(row, "cl2Base", c.cl2_base);
    Store(row);
    ASSERT_TRUE(Change(id).ok());
    cloud1.push_back("upd_cloud1 " + c.cloud1 + " 1 12.5");
    cloud2.push_back("upd_cloud2 " + c.cloud2 + " 3 7.25");
  }
  EXPECT_EQ(folder_.CallsOf("upd_cloud1"), cloud1);
  EXPECT_EQ(folder_.CallsOf("upd_cloud2"), cloud2);
}

// Another station is stored, so the lookup fails for want of this id and not because the table is
// empty.
TEST_F(ChangeStationTest, NoRowMeansNoWeatherAndAnError) {
  Store(SampleRow("EGLL"));
  const Result<void> changed = Change("EGKK");
  ASSERT_FALSE(changed.ok());
  EXPECT_THAT(changed.error(), HasSubstr("EGKK"));
  EXPECT_FALSE(folder_.LogExists());
  EXPECT_THAT(frontend_.statuses, IsEmpty());
}

// Case, a missing letter and a trailing space each make a different id. The quoted texts would
// match every row if they were pasted into the query, so their failing shows that they are
// compared as plain data.
TEST_F(ChangeStationTest, IdIsComparedExactlyAndNeverAsSqlText) {
  Store(SampleRow("EGLL"));
  for (const char* id :
       {"egll", "EGL", "EGLL ", "\" OR 1=1 OR \"", "' OR '1'='1"}) {
    EXPECT_FALSE(Change(id).ok()) << id;
  }
  EXPECT_FALSE(folder_.LogExists());
}

// The last two cases do not fit a 32-bit integer: 3e9 is above 2147483647, and the other is
// -2147483649.5, below the minimum even after rounding. The log stays absent even for w3Gust,
// which belongs to a late call, so the row is checked in full before the first update. The message
// names both station and column.
TEST_F(ChangeStationTest, EmptyOrOversizedFieldMeansNoWeatherAndAnError) {
  const std::vector<std::pair<std::string, Value>> cases = {
      {"cl1Base", std::monostate{}},
      {"Pressure", std::monostate{}},
      {"Precip", std::monostate{}},
      {"w3Gust", std::monostate{}},
      {"t0Alt", 3e9},
      {"w1Top", -2147483648.5 - 1}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string id =
        testing::Numbered("E", static_cast<long long>(100 + i));
    Store(With(SampleRow(id), cases[i].first, cases[i].second));
    const Result<void> changed = Change(id);
    ASSERT_FALSE(changed.ok()) << cases[i].first;
    EXPECT_THAT(changed.error(), HasSubstr(id));
    EXPECT_THAT(changed.error(), HasSubstr(cases[i].first));
  }
  EXPECT_FALSE(folder_.LogExists());
}

// SetUp has already created the file, so it is removed first. Asking for a station must not leave
// a new, empty database behind.
TEST_F(ChangeStationTest, MissingDatabaseIsAnError) {
  std::filesystem::remove(DatabaseFile());
  EXPECT_FALSE(Change("EGLL").ok());
  EXPECT_FALSE(std::filesystem::exists(DatabaseFile()));
  EXPECT_FALSE(folder_.LogExists());
}

// The other station differs in visibility, wind and thunder, so anything left over from it would
// show in the third change. Each change logs nine lines, 27 in all: the middle nine must differ
// from the first nine and the last nine must equal them.
TEST_F(ChangeStationTest, ChangingBackAppliesTheFirstStationAgainInFull) {
  Store(SampleRow("EGLL"));
  Fields other = With(SampleRow("LFPG"), "Visibility", 3.0);
  other = With(other, "w2Spd", 50.0);
  other = With(other, "Thunder", int64_t{1});
  Store(other);
  ASSERT_TRUE(Change("EGLL").ok());
  const std::vector<std::string> first = folder_.LoggedCalls();
  ASSERT_TRUE(Change("LFPG").ok());
  ASSERT_TRUE(Change("EGLL").ok());
  const std::vector<std::string> all = folder_.LoggedCalls();
  // The iterator sums below stay within the list only if it has this length, so a wrong length has
  // to end the test here.
  ASSERT_EQ(all.size(), 3 * first.size());
  EXPECT_NE(std::vector<std::string>(all.begin() + first.size(),
                                     all.begin() + 2 * first.size()),
            first);
  EXPECT_EQ(std::vector<std::string>(all.end() - first.size(), all.end()),
            first);
}

}  // namespace
}  // namespace vantrel
