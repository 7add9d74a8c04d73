// A download of a 10 MB METAR document from a server on this machine: the
// whole download (fetch and load) beside the load of the same file as
// "vantrelctl load" does it, and the fetch alone. Each reports the longest
// time between two progress points, where a stop is seen. Then how long
// a cancel takes to end a fetch from a server that drips a byte at a time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "core/text_lines.h"
#include "download/get_metar.h"
#include "ingest/load_weather_file.h"
#include "load_fixture.h"
#include "testing/loopback_http_server.h"

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;

// 10,000 stations reporting 20 times each: about 10 MB of CR LF lines.
constexpr int kStations = 10000;
constexpr int kRounds = 20;

// Measures the gaps between two progress points.
class GapFrontend : public bench::QuietFrontend {
 public:
  void Start() { last_ = Clock::now(); }
  void ProgressPoint() override {
    const Clock::time_point now = Clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  void Stop() { ProgressPoint(); }
  double LongestGapMs() const {
    return std::chrono::duration<double, std::milli>(longest_).count();
  }

 private:
  Clock::time_point last_ = Clock::now();
  Clock::duration longest_{};
};

struct ServedFile {
  ServedFile() : fixture(kStations, kRounds, "served.txt") {
    body = ReadWholeFile(fixture.file).value_or("");
    server.Answer("/metar.txt", 200, body);
  }
  bench::LoadFixture fixture;
  std::string body;
  testing::LoopbackHttpServer server;
};

void BM_DownloadMetarFile10MB(benchmark::State& state) {
  ServedFile served;
  GapFrontend frontend;
  DownloadEnvironment env{served.fixture.folder, frontend};
  LoadState load;
  for (auto _ : state) {
    frontend.Start();
    const Result<DownloadedWeather> result =
        DownloadMetarFile(served.server.Url("/metar.txt"), load, env);
    frontend.Stop();
    if (!result.ok()) {
      state.SkipWithError(result.error().c_str());
      break;
    }
  }
  state.counters["MB"] = static_cast<double>(served.body.size()) / (1 << 20);
  state.counters["longest_gap_ms"] = frontend.LongestGapMs();
}
BENCHMARK(BM_DownloadMetarFile10MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_LoadSame10MBFile(benchmark::State& state) {
  bench::LoadFixture fixture(kStations, kRounds);
  GapFrontend frontend;
  LoadState load;
  for (auto _ : state) {
    frontend.Start();
    const Result<LoadedWeather> result =
        LoadWeatherFile(LoadCommand::ChosenFile(fixture.file), load,
                        LoadEnvironment{fixture.folder, frontend});
    frontend.Stop();
    if (!result.ok()) {
      state.SkipWithError(result.detail().c_str());
      break;
    }
  }
  state.counters["longest_gap_ms"] = frontend.LongestGapMs();
}
BENCHMARK(BM_LoadSame10MBFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_Fetch10MB(benchmark::State& state) {
  ServedFile served;
  GapFrontend frontend;
  DownloadEnvironment env{served.fixture.folder, frontend};
  for (auto _ : state) {
    frontend.Start();
    const Result<FetchedFile> result =
        FetchMetarFile(served.server.Url("/metar.txt"), env);
    frontend.Stop();
    if (!result.ok()) {
      state.SkipWithError(result.error().c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(served.body.size()));
  state.counters["longest_gap_ms"] = frontend.LongestGapMs();
}
BENCHMARK(BM_Fetch10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The time from the cancel to the end of the fetch, with the transfer quiet
// between the bytes of a dripping server: the iteration time is that span.
void BM_CancelDrippingFetch(benchmark::State& state) {
  using namespace std::chrono_literals;
  bench::LoadFixture folder(1, 1);
  testing::LoopbackHttpServer server(60s);
  testing::ScriptedAnswer drip;
  drip.body = std::string(100000, 'K');
  drip.kind = testing::ScriptedAnswer::Kind::kDrip;
  drip.drip_interval = 100ms;
  server.Answer("/drip", drip);
  double longest_ms = 0;
  for (auto _ : state) {
    CancelToken cancel;
    FetchOptions options;
    options.cancel = &cancel;
    Clock::time_point cancelled;
    std::thread canceller([&] {
      std::this_thread::sleep_for(330ms);
      cancelled = Clock::now();
      cancel.Cancel();
    });
    const Result<FetchedFile> result =
        FetchToFile(server.Url("/drip"), folder.folder / "tolm.txt", options);
    const Clock::time_point ended = Clock::now();
    canceller.join();
    if (result.kind() != ErrorKind::kCancelled) {
      state.SkipWithError(result.error().c_str());
      break;
    }
    const std::chrono::duration<double> took = ended - cancelled;
    state.SetIterationTime(took.count());
    longest_ms = std::max(longest_ms, took.count() * 1000);
  }
  state.counters["longest_cancel_ms"] = longest_ms;
}
BENCHMARK(BM_CancelDrippingFetch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
