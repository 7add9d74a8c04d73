/*
 * Follows a station from its stored position text to the caption of the closest one. The parsing
 * and distance tests call plain functions, and the search tests use lists made by hand, with a
 * RecordingFrontend that keeps the status texts for checking. The last test builds its list from a
 * real SQLite file, where the view, the position parsing and the skipping of unusable rows have to
 * work together.
 */
#include "weatherdb/station_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/numbered.h"
#include "testing/recording_frontend.h"
#include "testing/test_folder.h"
#include "weatherdb/schema.h"

namespace vantrel {
namespace {

using testing::RecordingFrontend;

// The last two digits are minutes: "3338N" is 33 + 38/60 = 33.6333, and "08426W" is -(84 + 26/60)
// = -84.4333. Latitudes have two digits of degrees, longitudes three. Text that is too short or
// has letters for digits gives no value.
TEST(ParsePositionTest, DegreesMinutesAndHemisphere) {
  EXPECT_NEAR(*ParseLatitude("3338N"), 33.6333, 1e-4);
  EXPECT_NEAR(*ParseLatitude("3338S"), -33.6333, 1e-4);
  EXPECT_NEAR(*ParseLatitude("3338s"), 33.6333, 1e-4) << "only a capital S";
  EXPECT_NEAR(*ParseLongitude("08426W"), -84.4333, 1e-4);
  EXPECT_NEAR(*ParseLongitude("08426E"), 84.4333, 1e-4);
  EXPECT_NEAR(*ParseLongitude("08426w"), 84.4333, 1e-4);
  EXPECT_EQ(ParseLatitude("33N"), std::nullopt);
  EXPECT_EQ(ParseLatitude("XX38N"), std::nullopt);
  EXPECT_EQ(ParseLongitude(""), std::nullopt);
}

// The arguments go in pairs, both latitudes and then both longitudes, so the first case has sides
// 3 and 4. From 179.9 to -179.9 is 359.8 degrees one way and 0.2 the other. At latitude 60 a
// degree of longitude still counts in full.
TEST(GridDistanceTest, PlanarDegreesTheShorterWayRound) {
  EXPECT_DOUBLE_EQ(GridDistance(0, 3, 0, 4), 5);
  EXPECT_NEAR(GridDistance(10, 10, 179.9, -179.9), 0.2, 1e-9);
  EXPECT_NEAR(GridDistance(10, 10, -179.9, 179.9), 0.2, 1e-9);
  EXPECT_DOUBLE_EQ(GridDistance(60, 60, 0, 180), 180);
}

StationList ListOf(std::initializer_list<StationEntry> entries) {
  return StationList{std::vector<StationEntry>(entries)};
}

TEST(FindClosestStationTest, PicksTheNearestAndTheEarlierOnATie) {
  RecordingFrontend frontend;
  const StationList list = ListOf({{"KATL", 33.6, -84.4, "Atlanta", "", ""},
                                   {"KPDK", 33.9, -84.3, "Peachtree", "", ""},
                                   {"KFTY", 33.6, -84.6, "Fulton", "", ""}});
  // KPDK is 0.05 degrees away, KATL about 0.27 and KFTY about 0.39.
  EXPECT_EQ(FindClosestStation(list, 33.85, -84.3, frontend),
            "KPDK - Peachtree");
  EXPECT_EQ(FindClosestStation(list, 33.6, -84.5, frontend), "KATL - Atlanta")
      << "equally far from KATL and KFTY: the earlier wins";
  EXPECT_EQ(frontend.LastStatus(), "Weather Engine Active");
}

TEST(FindClosestStationTest, EmptyTextForNoStationOrAOneCharacterId) {
  RecordingFrontend frontend;
  EXPECT_EQ(FindClosestStation(StationList{}, 0, 0, frontend), "");
  const StationList list = ListOf(
      {{"X", 0, 0, "Short", "", ""}, {"KATL", 33.6, -84.4, "Atlanta", "", ""}});
  // X is the nearest, and its short ID gives an empty text; the search does not fall back to KATL.
  EXPECT_EQ(FindClosestStation(list, 0.1, 0.1, frontend), "");
  // No weather to apply: the engine is not said to be active.
  EXPECT_EQ(frontend.LastStatus(), "");
}

TEST(FindClosestStationTest, MoreThan32767StationsAreSearched) {
  RecordingFrontend frontend;
  StationList list;
  // Latitudes run from 0 to 39.999, so the nearest station is the very last entry, at index 39999,
  // which a signed 16-bit index could not reach.
  for (int i = 0; i < 40000; ++i) {
    list.entries.push_back(
        {testing::Numbered("S", i), i * 0.001, 0, "N", "", ""});
  }
  EXPECT_EQ(FindClosestStation(list, 39.999, 0, frontend), "S39999 - N");
}

TEST(BuildStationListTest, ReadsTheStationsWithWeatherInViewOrder) {
  const testing::TestFolder scratch;
  const std::filesystem::path path = scratch / "tolmdb.mdb";
  Database db(path, Database::Mode::kReadWriteCreate);
  CreateSchema(db);
  db.Execute(
      "INSERT INTO Stations (ID, Name, \"State Code\", Country, Latitude, "
      "Longitude) VALUES "
      "('YSSY', 'Sydney', 'NSW', 'Australia', '3357S', '15110E'),"
      "('KATL', 'Atlanta', 'GA', 'United States', '3338N', '08426W'),"
      "('EGLL', 'London', '', 'United Kingdom', '5129N', '00028W'),"
      "('BAD1', 'Nowhere', '', '', 'XX', '')");
  // EGLL is left without weather and KXXX has no station. BAD1 has both, but its position cannot
  // be parsed, so two entries remain.
  db.Execute(
      "INSERT INTO Weather (ID) VALUES ('YSSY'), ('KATL'), ('BAD1'), "
      "('KXXX')");
  RecordingFrontend frontend;
  const StationList list = BuildStationList(db, frontend);
  ASSERT_EQ(list.entries.size(), 2u);
  // YSSY was inserted first in both tables, yet KATL leads the list.
  EXPECT_EQ(list.entries[0].ID, "KATL");
  EXPECT_EQ(list.entries[0].StateCode, "GA");
  EXPECT_EQ(list.entries[0].Country, "United States");
  EXPECT_EQ(list.entries[1].ID, "YSSY");
  EXPECT_NEAR(list.entries[1].Latitude, -33.95, 1e-9);
  EXPECT_NEAR(list.entries[1].Longitude, 151.1667, 1e-4);
  EXPECT_EQ(frontend.statuses, std::vector<std::string>{"Loading Weather."});
}

}  // namespace
}  // namespace vantrel
