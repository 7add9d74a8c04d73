// What the load benchmarks share: a program folder with a generated station
// database and a METAR file of reports over those stations.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "quiet_frontend.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/station_import.h"

namespace vantrel::bench {

namespace fs = std::filesystem;

using vantrel::QuietFrontend;

std::string StationId(int index) {
  std::string id = "AAAA";
  for (int i = 3; i >= 0; --i, index /= 26) {
    id[i] = static_cast<char>('A' + index % 26);
  }
  return id;
}

// Spread over the globe: latitudes -80 to 80, longitudes -180 to 180.
double LatitudeOf(int index) { return (index * 7919 % 16000) / 100.0 - 80; }
double LongitudeOf(int index) { return (index * 104729 % 36000) / 100.0 - 180; }

std::string ReportLine(int station, int round) {
  const int n = station + round * 7;
  char line[160];
  std::snprintf(line, sizeof line,
                "%s 161152Z %03d%02d%sKT %s %s%03d %s%03d %02d/%02d %c%04d",
                StationId(station).c_str(), n % 36 * 10, 5 + n % 20,
                n % 5 == 0 ? "G25" : "", n % 3 == 0 ? "10SM" : "9999",
                n % 2 == 0 ? "FEW" : "BKN", 10 + n % 40,
                n % 4 == 0 ? "OVC" : "SCT", 50 + n % 200, n % 30, n % 10,
                n % 2 == 0 ? 'A' : 'Q', n % 2 == 0 ? 2992 : 1013);
  return line;
}

// A program folder with a database of `stations` stations and a CR LF METAR
// file of `rounds` reports of each.
struct LoadFixture {
  LoadFixture(int stations, int rounds,
              const std::string& file_name = "metar.txt") {
    folder = fs::temp_directory_path() /
             (std::string("vantrel_bench_") + std::to_string(getpid()) + "_" +
              std::to_string(stations) + "_" + std::to_string(rounds));
    fs::create_directories(folder);
    {
      Database db(folder / kDatabaseFileName, Database::Mode::kReadWriteCreate);
      CreateSchema(db);
      db.Execute("BEGIN");
      Statement insert = db.Prepare(
          "INSERT INTO Stations (ID, Name, Country, Latitude, Longitude, "
          "Altitude, Celcius) VALUES (?, 'Station', 'Testland', ?, ?, ?, 1)");
      for (int i = 0; i < stations; ++i) {
        insert.Reset();
        insert.Bind(1, StationId(i))
            .Bind(2, FormatLatitude(LatitudeOf(i)))
            .Bind(3, FormatLongitude(LongitudeOf(i)))
            .Bind(4, static_cast<double>(i % 2000));
        insert.Step();
      }
      db.Execute("COMMIT");
    }
    file = folder / file_name;
    std::ofstream out(file, std::ios::binary);
    out << "2026/12/16 12:00\r\n";
    for (int round = 0; round < rounds; ++round) {
      for (int i = 0; i < stations; ++i) out << ReportLine(i, round) << "\r\n";
    }
  }
  ~LoadFixture() { fs::remove_all(folder); }

  fs::path folder;
  fs::path file;
};

}  // namespace vantrel::bench
