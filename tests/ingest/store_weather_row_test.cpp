/*
 * Checks the first pass of storing weather: StoreWeatherRow hands rows to a WeatherRowWriter,
 * which holds them back until Write puts them in the Weather table. The fixture shares one writer,
 * one set of counts and one recording frontend among the calls of a test, so counts and progress
 * build up from row to row. A test that looks at the table stores first, then calls Write, then
 * reads with SQL; before Write the table is empty.
 */
#include "ingest/store_weather_row.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ingest/temp_weather_db.h"
#include "testing/recording_frontend.h"

namespace vantrel {
namespace {

using testing::RecordingFrontend;
using testing::TempWeatherDb;

// Observation, Dew and Altimeter are not set here, so WritesTheFirstPassFields shows what gets
// stored when the caller gives nothing for them.
WeatherRow RowOf(const std::string& id, int16_t temperature = 20) {
  WeatherRow row;
  row.ID = id;
  row.t0Deg = temperature;
  row.w0Dir = 180;
  row.w0Spd = 10;
  row.cl1Base = 5000;
  row.cl1Top = 5700;
  row.Cl1Coverage = 2;
  row.Visibility = 10;
  row.Pressure = 1013.5;
  row.Thunder = true;
  row.Precip = 4;
  return row;
}

// Fills the digits from the right, taking the last one of n each time: 249 gives 9, 4 and 2, so
// K249, and 7 gives K007. From 1000 on the ids repeat.
std::string FourLetterId(int n) {
  std::string id = "K000";
  for (int i = 3; i >= 1; --i, n /= 10) id[i] = static_cast<char>('0' + n % 10);
  return id;
}

// "2026-04-20 12:56:03"
bool LooksLikeLocalTime(const std::string& text) {
  const std::string pattern = "dddd-dd-dd dd:dd:dd";
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

class StoreWeatherRowTest : public ::testing::Test {
 protected:
  void Store(const WeatherRow& row) {
    StoreWeatherRow(writer_, row, counts_, frontend_);
  }
  // Writes the rows as the first pass kept them.
  int Write() {
    return writer_.Write([](WeatherRow&) {});
  }

  TempWeatherDb temp_;
  Database db_{temp_.database()};
  bool no_sync_ = testing::SkipDiskSync(db_);
  WeatherRowWriter writer_{db_};
  LoadCounts counts_;
  RecordingFrontend frontend_;
};

TEST_F(StoreWeatherRowTest, WritesTheFirstPassFields) {
  Store(RowOf("KATL", 22));
  EXPECT_EQ(temp_.WeatherRows(), 0) << "kept until the pass ends";
  Write();
  Statement row = db_.Prepare(
      "SELECT ID, Observation, Time, cl1Base, cl1Top, cl1CoverCode, "
      "Cl1Coverage, cl2CoverCode, Visibility, Pressure, Dew, t0Deg, w0Dir, "
      "w0Spd, Altimeter, Upd_Ts, Thunder, Precip, w1Top FROM Weather");
  ASSERT_TRUE(row.Step());
  EXPECT_EQ(row.ColumnText(0), "KATL");
  EXPECT_EQ(row.ColumnText(1), "METAR");
  EXPECT_EQ(row.ColumnInt(2), 0);
  EXPECT_EQ(row.ColumnInt(3), 5000);
  EXPECT_EQ(row.ColumnInt(4), 5700);
  EXPECT_EQ(row.ColumnText(5), " ");
  EXPECT_EQ(row.ColumnInt(6), 2);
  EXPECT_EQ(row.ColumnText(7), " ");
  EXPECT_DOUBLE_EQ(row.ColumnDouble(8), 10);
  EXPECT_DOUBLE_EQ(row.ColumnDouble(9), 1013.5);
  EXPECT_EQ(row.ColumnInt(10), 22) << "Dew repeats the temperature";
  EXPECT_EQ(row.ColumnInt(11), 22);
  EXPECT_EQ(row.ColumnInt(12), 180);
  EXPECT_EQ(row.ColumnInt(13), 10);
  EXPECT_DOUBLE_EQ(row.ColumnDouble(14), 30.0);
  EXPECT_TRUE(LooksLikeLocalTime(row.ColumnText(15))) << row.ColumnText(15);
  EXPECT_EQ(row.ColumnInt(16), 1);
  EXPECT_EQ(row.ColumnInt(17), 4);
  // Compared as an optional, so that a stored 0 passes and NULL does not.
  EXPECT_EQ(row.ColumnOptionalInt(18), 0) << "left to the second pass";
  EXPECT_EQ(counts_.LoadedCount, 1);
}

TEST_F(StoreWeatherRowTest, ALaterReportReplacesTheStationsRow) {
  Store(RowOf("KATL", 10));
  Store(RowOf("EGLL", 12));
  Store(RowOf("KATL", 30));
  EXPECT_EQ(counts_.LoadedCount, 2);
  Write();
  Statement rows = db_.Prepare("SELECT ID, t0Deg FROM Weather ORDER BY rowid");
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.ColumnText(0), "EGLL");
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.ColumnText(0), "KATL") << "the replacement comes last";
  EXPECT_EQ(rows.ColumnInt(1), 30);
  EXPECT_FALSE(rows.Step());
}

TEST_F(StoreWeatherRowTest, StationsFollowTheOrderOfTheirLastReports) {
  // Each temperature is also the report's place in the list. The last reports come at 3 for KJFK,
  // 4 for KATL, 6 for RJTT and 7 for EGLL, which is the order expected below.
  const std::vector<std::pair<const char*, int16_t>> reports = {
      {"KATL", 1}, {"EGLL", 2}, {"KJFK", 3}, {"KATL", 4},
      {"EGLL", 5}, {"RJTT", 6}, {"EGLL", 7}};
  for (const auto& [id, temperature] : reports) Store(RowOf(id, temperature));
  EXPECT_EQ(counts_.LoadedCount, 4);
  Write();
  Statement rows = db_.Prepare("SELECT ID, t0Deg FROM Weather ORDER BY rowid");
  const std::vector<std::pair<std::string, int>> expected = {
      {"KJFK", 3}, {"KATL", 4}, {"RJTT", 6}, {"EGLL", 7}};
  for (const auto& [id, temperature] : expected) {
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.ColumnText(0), id);
    EXPECT_EQ(rows.ColumnInt(1), temperature) << id;
  }
  EXPECT_FALSE(rows.Step());
}

TEST_F(StoreWeatherRowTest, ShowsProgressEveryHundredRows) {
  for (int i = 0; i < 250; ++i) Store(RowOf(FourLetterId(i)));
  EXPECT_EQ(counts_.LoadedCount, 250);
  EXPECT_EQ(frontend_.statuses,
            (std::vector<std::string>{"Loaded 100 stations.",
                                      "Loaded 200 stations."}));
  EXPECT_EQ(frontend_.progress_points, 2);
}

TEST_F(StoreWeatherRowTest, AHundredthReportThatRepeatsAnIdShowsNothing) {
  for (int i = 0; i < 99; ++i) Store(RowOf(FourLetterId(i)));
  // The hundredth report, but K007 is already counted, so LoadedCount stays at 99 until EGLL
  // brings it to 100.
  Store(RowOf(FourLetterId(7)));
  EXPECT_EQ(counts_.LoadedCount, 99);
  EXPECT_TRUE(frontend_.statuses.empty());
  Store(RowOf("EGLL"));
  EXPECT_EQ(frontend_.LastStatus(), "Loaded 100 stations.");
}

TEST_F(StoreWeatherRowTest, IdsWithQuotesAndSemicolonsAreStoredLikeAnyOther) {
  for (const char* id : {"K\";X", "K';D", "--;'"}) Store(RowOf(id));
  Store(RowOf("K';D", 5));
  EXPECT_EQ(counts_.LoadedCount, 3);
  Write();
  Statement find = db_.Prepare("SELECT t0Deg FROM Weather WHERE ID = ?");
  find.Bind(1, "K';D");
  ASSERT_TRUE(find.Step());
  EXPECT_EQ(find.ColumnInt(0), 5);
  // Counted through a connection of its own, which sees committed rows only, so Write must have
  // committed by now.
  EXPECT_EQ(temp_.WeatherRows(), 3);
}

TEST_F(StoreWeatherRowTest, ARowThatCannotBeSavedIsLostButCounted) {
  // ABORT undoes the failing insert alone and leaves an open transaction standing, so KATL can
  // still be saved. LoadedCount goes up in Store, before the insert is tried, and therefore
  // includes XXXX.
  db_.Execute(
      "CREATE TRIGGER RefuseXxxx BEFORE INSERT ON Weather "
      "WHEN NEW.ID = 'XXXX' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Store(RowOf("XXXX"));
  Store(RowOf("KATL"));
  EXPECT_EQ(counts_.LoadedCount, 2);
  EXPECT_EQ(Write(), 1);
  EXPECT_EQ(temp_.WeatherRows(), 1);
}

}  // namespace
}  // namespace vantrel
