// The whole load (line-end check, decode, store, derive, station list) of a
// global file of 5,000 reports and of 100,000 report lines over 10,000
// stations, and the closest-station search over 10,000 stations. The peak
// resident memory of the process is reported beside each load. On the
// real-report corpus, with the build's station database: the load of it as a
// picked file, and as a download merged into the weather that load left
// (every report as new as the stored one, so each replaces it). Without the
// corpus those two measure nothing.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/frontend.h"
#include "ingest/load_weather_file.h"
#include "load_fixture.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/station_import.h"
#include "weatherdb/station_list.h"

namespace vantrel {
namespace {

using bench::LatitudeOf;
using bench::LoadFixture;
using bench::LongitudeOf;
using bench::StationId;

// Times whole file loads and, separately, the closest-station search. The load benchmarks differ
// only in the station and round counts they hand to RunLoads, which builds the folder and file
// untimed and loads that file in each iteration. The search needs neither, as it fills its station
// list in memory.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200. It is a high-water mark for the
  // process and never falls, so a later benchmark also shows an earlier one's peak.
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

void RunLoads(benchmark::State& state, int stations, int rounds) {
  LoadFixture fixture(stations, rounds);
  QuietFrontend frontend;
  LoadState load;
  for (auto _ : state) {
    const Result<LoadedWeather> result =
        LoadWeatherFile(LoadCommand::ChosenFile(fixture.file), load,
                        LoadEnvironment{fixture.folder, frontend});
    if (!result.ok()) {
      state.SkipWithError(result.detail().c_str());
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

namespace fs = std::filesystem;

fs::path CorpusPath() {
  const char* from_environment = std::getenv("VANTREL_METAR_CORPUS");
  return from_environment ? from_environment : VANTREL_DEFAULT_CORPUS;
}

// A program folder holding a copy of the build's station database.
struct CorpusFolder {
  CorpusFolder() {
    fs::create_directories(folder);
    fs::copy_file(VANTREL_STATION_DATABASE, folder / kDatabaseFileName,
                  fs::copy_options::overwrite_existing);
  }
  ~CorpusFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  const fs::path folder = fs::temp_directory_path() /
                          ("vantrel_bench_corpus_" + std::to_string(getpid()));
};

Result<LoadedWeather> LoadCorpus(const LoadCommand& command,
                                 const fs::path& folder, LoadState& load) {
  QuietFrontend frontend;
  LoadEnvironment env{folder, frontend};
  env.downloaded_file = CorpusPath();
  return LoadWeatherFile(command, load, env);
}

void RunCorpusLoads(benchmark::State& state, bool merged) {
  if (!fs::exists(CorpusPath())) {
    state.SkipWithError("no corpus");
    return;
  }
  CorpusFolder corpus;
  LoadState load;
  const LoadCommand picked = LoadCommand::ChosenFile(CorpusPath());
  if (merged && !LoadCorpus(picked, corpus.folder, load).ok()) {
    state.SkipWithError("the corpus did not load");
    return;
  }
  const LoadCommand command = merged ? LoadCommand::Downloaded() : picked;
  for (auto _ : state) {
    const Result<LoadedWeather> result =
        LoadCorpus(command, corpus.folder, load);
    if (!result.ok()) {
      state.SkipWithError(result.detail().c_str());
      break;
    }
  }
  state.counters["stations"] =
      static_cast<double>(load.station_list.entries.size());
}

void BM_LoadCorpusAsAPickedFile(benchmark::State& state) {
  RunCorpusLoads(state, false);
}
BENCHMARK(BM_LoadCorpusAsAPickedFile)->Unit(benchmark::kMillisecond);

void BM_MergeCorpusIntoItsWeather(benchmark::State& state) {
  RunCorpusLoads(state, true);
}
BENCHMARK(BM_MergeCorpusIntoItsWeather)->Unit(benchmark::kMillisecond);

void BM_FindClosestStationOf10000(benchmark::State& state) {
  StationList list;
  for (int i = 0; i < 10000; ++i) {
    // Station 1, for example, is AAAB at latitude -0.81 and longitude 147.29.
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
