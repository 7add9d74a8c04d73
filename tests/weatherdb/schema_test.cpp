/*
 * Checks the database schema against a real SQLite file in a scratch folder. The fixture creates
 * the schema over a connection that closes before the test body starts, and each fixture test then
 * opens the same path again, so what it finds has come through the file. The last test stands
 * apart: it opens a path that is not there and expects a DbError and no file.
 */
#include "weatherdb/schema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "testing/test_folder.h"
#include "weatherdb/report_age.h"
#include "weatherdb/sqlite.h"

namespace vantrel {
namespace {

class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Database db(path_, Database::Mode::kReadWriteCreate);
    CreateSchema(db);
  }
  testing::TestFolder scratch_;
  // Built from scratch_, so it has to be declared after it: members are initialised in the order
  // of declaration.
  const std::filesystem::path path_ = scratch_ / "tolmdb.mdb";
};

TEST_F(SchemaTest, TableNamesResolveWithoutRegardToCase) {
  Database db(path_);
  db.Prepare("INSERT INTO weather (ID, t0Deg) VALUES (?, ?)")
      .Bind(1, "KATL")
      .Bind(2, 22)
      .Step();
  Statement upper = db.Prepare("SELECT T0DEG FROM Weather WHERE id = ?");
  upper.Bind(1, "KATL");
  ASSERT_TRUE(upper.Step());
  EXPECT_EQ(upper.ColumnInt(0), 22);
  // Looking a column up by name ignores case as well: the query called it T0DEG.
  EXPECT_EQ(upper.ColumnIndex("t0deg"), 0);
}

TEST_F(SchemaTest, IdIsUniqueAndComparedExactly) {
  Database db(path_);
  Statement insert = db.Prepare("INSERT INTO Weather (ID) VALUES (?)");
  insert.Bind(1, "KATL").Step();
  // SQLite takes new bindings only once a stepped statement has been reset.
  insert.Reset();
  // Differs from the first ID in case alone and has to be accepted. A comparison blind to case
  // would throw here, outside the try block, and fail the test.
  insert.Bind(1, "katl").Step();
  insert.Reset();
  insert.Bind(1, "KATL");
  try {
    insert.Step();
    FAIL() << "a second KATL row was stored";
  } catch (const DbError& error) {
    EXPECT_TRUE(error.IsUniqueViolation()) << error.what();
  }
}

TEST_F(SchemaTest, UnwrittenNumericColumnsDefaultToZero) {
  Database db(path_);
  // Inside the single quotes the double quote, the semicolon and the trailing space are plain
  // characters of the ID.
  db.Prepare("INSERT INTO Weather (ID) VALUES ('K\"; ')").Step();
  Statement row = db.Prepare("SELECT Cl1Icing, t0Alt, w3Turb FROM Weather");
  ASSERT_TRUE(row.Step());
  for (int column = 0; column < 3; ++column) {
    // The optional must hold a value to equal 0.0, so an empty result fails as well.
    EXPECT_EQ(row.ColumnOptionalDouble(column), 0.0) << column;
  }
}

TEST_F(SchemaTest, SelectStationsListsStationsWithWeatherOnce) {
  Database db(path_);
  Statement station = db.Prepare(
      "INSERT INTO Stations (ID, Name, Latitude, Longitude) "
      "VALUES (?, ?, '3338N', '08426W')");
  // KATL goes in twice, so Stations has to accept a repeated ID and the view has to fold the two
  // rows into one.
  for (const char* id : {"KATL", "EGLL", "KATL", "LFPG"}) {
    station.Bind(1, id).Bind(2, std::string("Name of ") + id).Step();
    station.Reset();
  }
  Statement view = db.Prepare("SELECT ID, Name FROM SelectStations");
  EXPECT_FALSE(view.Step()) << "no weather, no stations";

  // ZZZZ has weather but no station, and EGLL a station but no weather, so neither is listed.
  db.Execute("INSERT INTO Weather (ID) VALUES ('LFPG'), ('KATL'), ('ZZZZ')");
  Statement listed = db.Prepare("SELECT ID FROM SelectStations");
  std::vector<std::string> ids;
  while (listed.Step()) ids.push_back(listed.ColumnText(0));
  EXPECT_EQ(ids, (std::vector<std::string>{"KATL", "LFPG"}));
}

TEST_F(SchemaTest, CreatingTheSchemaAgainKeepsTheData) {
  Database db(path_);
  db.Execute("INSERT INTO Weather (ID) VALUES ('KATL')");
  CreateSchema(db);
  Statement count = db.Prepare("SELECT COUNT(*) FROM Weather");
  ASSERT_TRUE(count.Step());
  EXPECT_EQ(count.ColumnInt(0), 1);
}

// A database of an earlier version has no ReportTime: its rows read as
// without a time, and the column is added, empty, before a load writes.
TEST_F(SchemaTest, AnEarlierDatabaseGetsTheReportTimeColumn) {
  Database db(path_);
  db.Execute("ALTER TABLE Weather DROP COLUMN ReportTime");
  db.Execute("INSERT INTO Weather (ID) VALUES ('KATL')");
  EXPECT_EQ(ReadReportTime(db, "KATL"), std::nullopt);
  AddMissingWeatherColumns(db);
  AddMissingWeatherColumns(db);  // once there, left alone
  // Empty for another reason than before: the column now exists, but the row has no value in it.
  EXPECT_EQ(ReadReportTime(db, "KATL"), std::nullopt);
  db.Execute("UPDATE Weather SET ReportTime = 1776686160");
  EXPECT_EQ(ReadReportTime(db, "KATL"), 1776686160);
  EXPECT_EQ(ReadReportTime(db, "EGLL"), std::nullopt);
}

TEST(DatabaseTest, AMissingFileIsNotCreatedWhenOpenedForUse) {
  const testing::TestFolder scratch;
  const std::filesystem::path missing = scratch / "no_such_dir" / "x.mdb";
  EXPECT_THROW(Database db(missing), DbError);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace vantrel
