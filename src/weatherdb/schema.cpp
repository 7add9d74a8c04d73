#include "weatherdb/schema.h"

namespace vantrel {

namespace {

// SQLite compares table and column names without regard to case, so "weather"
// and "Weather" name the same table. IDs compare byte for byte.
constexpr const char* kSchema = R"sql(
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

CREATE TABLE IF NOT EXISTS Weather (
  ID TEXT NOT NULL,
  Observation TEXT,
  Time INTEGER DEFAULT 0,
  cl1Base INTEGER DEFAULT 0,
  cl1Top INTEGER DEFAULT 0,
  cl1CoverCode TEXT,
  Cl1Coverage INTEGER DEFAULT 0,
  cl2Base INTEGER DEFAULT 0,
  cl2Top INTEGER DEFAULT 0,
  cl2CoverCode TEXT,
  Cl2Coverage INTEGER DEFAULT 0,
  Visibility REAL DEFAULT 0,
  Pressure REAL DEFAULT 0,
  Dew INTEGER DEFAULT 0,
  t0Deg INTEGER DEFAULT 0,
  w0Dir INTEGER DEFAULT 0,
  w0Spd INTEGER DEFAULT 0,
  w0Gust INTEGER DEFAULT 0,
  Altimeter REAL DEFAULT 0,
  Upd_Ts TEXT,
  VisibVary INTEGER DEFAULT 0,
  Thunder INTEGER DEFAULT 0,
  Precip INTEGER DEFAULT 0,
  Cl1Turb REAL DEFAULT 0,
  Cl2Turb REAL DEFAULT 0,
  Cl1Icing INTEGER DEFAULT 0,
  Cl2Icing INTEGER DEFAULT 0,
  Cl1Dev INTEGER DEFAULT 0,
  Cl2Dev INTEGER DEFAULT 0,
  w0Depth INTEGER DEFAULT 0,
  w0Turb REAL DEFAULT 0,
  w1Base INTEGER DEFAULT 0,
  w1Top INTEGER DEFAULT 0,
  w2Base INTEGER DEFAULT 0,
  w2Top INTEGER DEFAULT 0,
  w3Base INTEGER DEFAULT 0,
  w3Top INTEGER DEFAULT 0,
  w1Spd INTEGER DEFAULT 0,
  w2Spd INTEGER DEFAULT 0,
  w3Spd INTEGER DEFAULT 0,
  w1Dir INTEGER DEFAULT 0,
  w2Dir INTEGER DEFAULT 0,
  w3Dir INTEGER DEFAULT 0,
  w1Gust INTEGER DEFAULT 0,
  w2Gust INTEGER DEFAULT 0,
  w3Gust INTEGER DEFAULT 0,
  w1Turb REAL DEFAULT 0,
  w2Turb REAL DEFAULT 0,
  w3Turb REAL DEFAULT 0,
  t0Alt INTEGER DEFAULT 0,
  t1alt INTEGER DEFAULT 0,
  t2Alt INTEGER DEFAULT 0,
  t3alt INTEGER DEFAULT 0,
  t1Deg INTEGER DEFAULT 0,
  t2Deg INTEGER DEFAULT 0,
  t3Deg INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS PrimaryKey ON Weather(ID);

-- One row per station that has weather, ordered by ID so that of two equally
-- distant stations the search keeps the same one on every load.
CREATE VIEW IF NOT EXISTS SelectStations AS
  SELECT s.ID AS ID, s.Name AS Name, s."State Code" AS "State Code",
         s.Country AS Country, s.Latitude AS Latitude,
         s.Longitude AS Longitude
  FROM Stations AS s
  WHERE s.rowid = (SELECT MIN(rowid) FROM Stations WHERE ID = s.ID)
    AND EXISTS (SELECT 1 FROM Weather AS w WHERE w.ID = s.ID)
  ORDER BY s.ID;
)sql";

}  // namespace

void CreateSchema(Database& db) { db.Execute(kSchema); }

}  // namespace vantrel
