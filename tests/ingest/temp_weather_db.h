// A program folder of its own for each test, holding a weather database with
// a few stations, so that parallel test runs never share a file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "testing/test_folder.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"

namespace vantrel::testing {

struct TestStation {
  std::string id;
  double altitude_m;
  bool celcius;
  std::string latitude;
  std::string longitude;
};

// Tests that store row by row need not wait for the disk after each one.
inline bool SkipDiskSync(Database& db) {
  db.Execute("PRAGMA synchronous = OFF");
  return true;
}

class TempWeatherDb {
 public:
  explicit TempWeatherDb(const std::filesystem::path& parent =
                             std::filesystem::temp_directory_path())
      : folder_(parent) {
    Database db(database(), Database::Mode::kReadWriteCreate);
    CreateSchema(db);
  }
  TempWeatherDb(const TempWeatherDb&) = delete;
  TempWeatherDb& operator=(const TempWeatherDb&) = delete;

  const std::filesystem::path& folder() const { return folder_.path(); }
  std::filesystem::path database() const { return folder_ / kDatabaseFileName; }

  void AddStations(std::initializer_list<TestStation> stations) {
    Database db(database());
    Statement insert = db.Prepare(
        "INSERT INTO Stations (ID, Name, \"State Code\", Country, Latitude, "
        "Longitude, Altitude, Celcius) VALUES (?, ?, '', 'Testland', ?, ?, ?, "
        "?)");
    for (const TestStation& station : stations) {
      insert.Reset();
      insert.Bind(1, station.id)
          .Bind(2, "Name of " + station.id)
          .Bind(3, station.latitude)
          .Bind(4, station.longitude)
          .Bind(5, station.altitude_m)
          .Bind(6, station.celcius);
      insert.Step();
    }
  }

  int64_t WeatherRows() {
    Database db(database());
    Statement count = db.Prepare("SELECT COUNT(*) FROM Weather");
    count.Step();
    return count.ColumnInt(0);
  }

 private:
  TestFolder folder_;
};

}  // namespace vantrel::testing
