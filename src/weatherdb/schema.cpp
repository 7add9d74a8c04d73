/*
 * Creates the weather tables, indexes and view from one SQL script, and brings an older Weather
 * table up to the current column list. The script leaves an existing Weather table as it is, so
 * new columns reach it only through AddMissingWeatherColumns.
 */
#include "weatherdb/schema.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "weatherdb/weather_columns.h"

namespace vantrel {

namespace {

// SQLite compares table and column names without regard to case, so "weather"
// and "Weather" name the same table. IDs compare byte for byte.
constexpr const char* kBeforeWeather = R"sql(
CREATE TABLE IF NOT EXISTS Stations (
  ID TEXT NOT NULL,
  Name TEXT,
  "State Code" TEXT,
  Country TEXT,
  Latitude TEXT,
  Longitude TEXT,
  Altitude REAL DEFAULT 0,
  Celcius INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS StationsById ON Stations(ID);

)sql";

// Begins with the parenthesis that closes the CREATE TABLE Weather opened in CreateSchema. The
// index on Stations is not unique, so the view picks the lowest rowid per ID to avoid repeating a
// station.
constexpr const char* kAfterWeather = R"sql(
);
CREATE UNIQUE INDEX IF NOT EXISTS PrimaryKey ON Weather(ID);

-- One row per station that has weather, from its first row in Stations,
-- ordered by ID so that of two equally distant stations the search keeps the
-- same one on every load. Walked from Weather, which holds a fraction of the
-- stations: a load that finds no weather, or a few reports, does not pay for
-- every station there is.
CREATE VIEW IF NOT EXISTS SelectStations AS
  SELECT s.ID AS ID, s.Name AS Name, s."State Code" AS "State Code",
         s.Country AS Country, s.Latitude AS Latitude,
         s.Longitude AS Longitude
  FROM Weather AS w
  JOIN Stations AS s
    ON s.rowid = (SELECT MIN(rowid) FROM Stations WHERE ID = w.ID)
  ORDER BY w.ID;
)sql";

}  // namespace

void CreateSchema(Database& db) {
  const std::string schema = std::string(kBeforeWeather) +
                             "CREATE TABLE IF NOT EXISTS Weather (\n" +
                             WeatherColumnDefinitions() + kAfterWeather;
  db.Execute(schema.c_str());
}

void AddMissingWeatherColumns(Database& db) {
  std::set<std::string> present;
  {
    Statement columns =
        db.Prepare("SELECT lower(name) FROM pragma_table_info('Weather')");
    while (columns.Step()) present.insert(columns.ColumnText(0));
  }
  for (const WeatherColumn& column : weather_columns::kAll) {
    std::string name = column.name;
    // Both sides are lowercased because SQLite would refuse a column differing only in case as a
    // duplicate.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (present.count(name) != 0) continue;
    // SQLite cannot add a column declared UNIQUE or PRIMARY KEY, or NOT NULL without a default,
    // which limits the declarations usable here.
    db.Execute((std::string("ALTER TABLE Weather ADD COLUMN ") + column.name +
                " " + column.declaration)
                   .c_str());
  }
}

}  // namespace vantrel
