// The whole load (line-end check, decode, store, derive, station list) of a
// global file of 5,000 reports and of 100,000 report lines over 10,000
// stations, and the closest-station search over 10,000 stations. The peak
// resident memory of the process is reported beside each load.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/frontend.h"
#include "ingest/load_weather_file.h"
#include "quiet_frontend.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/station_import.h"
#include "weatherdb/station_list.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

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
  LoadFixture(int stations, int rounds) {
    folder = fs::temp_directory_path() /
             ("vantrel_load_bench_" + std::to_string(getpid()) + "_" +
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
    file = folder / "metar.txt";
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

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

void RunLoads(benchmark::State& state, int stations, int rounds) {
  LoadFixture fixture(stations, rounds);
  QuietFrontend frontend;
  LoadState load;
  load.WeatherFileName = fixture.file;
  for (auto _ : state) {
    const LoadResult result =
        LoadWeatherFile(load, LoadEnvironment{fixture.folder, frontend});
    if (result.outcome != LoadOutcome::kCompleted) {
      state.SkipWithError(result.error.c_str());
      break;
    }
  }
  state.counters["stations"] =
      static_cast<double>(load.station_list.entries.size());
  state.counters["lines"] = static_cast<double>(stations) * rounds;
  state.counters["peak_MB"] = PeakMegabytes();
}

void BM_LoadGlobalFile5000Reports(benchmark::State& state) {
  RunLoads(state, 5000, 1);
}
BENCHMARK(BM_LoadGlobalFile5000Reports)->Unit(benchmark::kMillisecond);

void BM_Load100000LinesOver10000Stations(benchmark::State& state) {
  RunLoads(state, 10000, 10);
}
BENCHMARK(BM_Load100000LinesOver10000Stations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_FindClosestStationOf10000(benchmark::State& state) {
  StationList list;
  for (int i = 0; i < 10000; ++i) {
    list.entries.push_back({StationId(i), LatitudeOf(i), LongitudeOf(i),
                            "Station", "", "Testland"});
  }
  QuietFrontend frontend;
  int query = 0;
  for (auto _ : state) {
    ++query;
    benchmark::DoNotOptimize(FindClosestStation(
        list, LatitudeOf(query * 31), LongitudeOf(query * 17), frontend));
  }
}
BENCHMARK(BM_FindClosestStationOf10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
