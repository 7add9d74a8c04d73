// The FlightGear library against a fake FlightGear HTTP server that answers
// every request after 0.4 s, as a FlightGear rendering in software does: one
// tracking tick's position (latitude, longitude, altitude) and one station
// switch (the tick's position, then the whole weather application, until
// the last of its writes has reached the server). The switch is measured
// twice: by a library just loaded, which does not know the heights of
// FlightGear's entries aloft yet, and by one that placed them before.
//
// VANTREL_BENCH_TESSMET names another build of the library to measure in
// its place (an older one, for a comparison).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "quiet_frontend.h"
#include "simweather/apply_weather.h"
#include "simweather/tessmet.h"
#include "testing/fake_property_server.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::FakePropertyServer;

constexpr std::chrono::milliseconds kReplyDelay{400};
// upd_RainSnow's, the last call of an application.
constexpr const char* kLastWritten = "/environment/snow-norm";

fs::path LibraryUnderTest() {
  const char* other = std::getenv("VANTREL_BENCH_TESSMET");
  return other ? other : VANTREL_FLIGHTGEAR_LIBRARY;
}

// A FlightGear answering after the delay, with its aircraft at KSFO and its
// entries aloft at their usual heights.
class SlowFlightGear {
 public:
  SlowFlightGear()
      : server_(FakePropertyServer::Behaviour::kAnswer, kReplyDelay) {
    server_.SetValue("/position/latitude-deg", 37.6188056);
    server_.SetValue("/position/longitude-deg", -122.3754167);
    server_.SetValue("/position/altitude-ft", 13);
    const int heights[] = {5000, 10000, 18000, 24000, 30000};
    for (int i = 0; i < 5; ++i) {
      server_.SetValue("/environment/config/aloft/entry[" + std::to_string(i) +
                           "]/" + "elevation-ft",
                       heights[i]);
    }
  }
  int port() const { return server_.port(); }

  // How many times the last property of a weather application has been
  // written.
  size_t LastWrites() { return Count(server_.Requests()); }

  // Waits until it has been written more than `before` times, or a few
  // seconds.
  void WaitForLastWrite(size_t before) {
    server_.WaitFor([before](const Requests& requests) {
      return Count(requests) > before;
    });
  }

 private:
  using Requests = std::vector<FakePropertyServer::Request>;

  static size_t Count(const Requests& requests) {
    size_t count = 0;
    for (const FakePropertyServer::Request& request : requests) {
      for (const FakePropertyServer::Write& write : request.writes) {
        count += write.path == kLastWritten;
      }
    }
    return count;
  }

  FakePropertyServer server_;
};

// The library loaded afresh from a program folder of its own: a folder
// never used before, since a library once loaded may stay in the process
// with its connection.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(int port) {
    static int folders = 0;
    folder_ = fs::temp_directory_path() /
              ("vantrel_flightgear_bench_" + std::to_string(getpid()) + "_" +
               std::to_string(++folders));
    fs::create_directories(folder_);
    fs::copy_file(LibraryUnderTest(), folder_ / kTessmetFileName,
                  fs::copy_options::overwrite_existing);
    std::ofstream(folder_ / "tessmet.cfg")
        << "port=" << port << "\ntimeout_ms=2000\n";
    tessmet_ = std::make_unique<TessmetLibrary>(folder_ / kTessmetFileName);
  }
  ~LoadedLibrary() {
    tessmet_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  Tessmet& tessmet() { return *tessmet_; }

 private:
  fs::path folder_;
  std::unique_ptr<TessmetLibrary> tessmet_;
};

SimWeather KsfoWeather() {
  SimWeather w;
  w.t0Alt = 13;
  w.t0Deg = 57;
  w.t1alt = 10000;
  w.t1Deg = 23;
  w.t2Alt = 25000;
  w.t2Deg = -20;
  w.t3alt = 38000;
  w.t3Deg = -65;
  w.Pressure = 1017;
  w.Visibility = 10;
  w.cl1Base = 2500;
  w.cl1Top = 4000;
  w.Cl1Coverage = 4;
  w.cl2Base = 9000;
  w.cl2Top = 10000;
  w.Cl2Coverage = 7;
  w.w0Spd = 14;
  w.w0Dir = 290;
  w.w1Base = 3000;
  w.w1Spd = 20;
  w.w1Dir = 300;
  w.w2Base = 12000;
  w.w2Spd = 35;
  w.w2Dir = 280;
  w.w3Base = 24000;
  w.w3Top = 45000;
  w.w3Spd = 60;
  w.w3Dir = 270;
  return w;
}

// One tracking tick that finds a new station: its position, then the
// station's weather, as the program makes the calls, until the weather has
// reached FlightGear.
void SwitchStation(SlowFlightGear& flightgear, Tessmet& tessmet,
                   benchmark::State& state) {
  const size_t before = flightgear.LastWrites();
  QuietFrontend frontend;
  HostSettings settings;
  settings.UnlimitedVis = 30;
  settings.MaxTurb = 100;
  settings.Wind = true;
  const CustomWeather custom;
  benchmark::DoNotOptimize(tessmet.get_curr_lat());
  benchmark::DoNotOptimize(tessmet.get_curr_lon());
  if (const Result<void> applied = ApplyWeather(
          KsfoWeather(), CloudTypes{}, {settings, custom}, tessmet, frontend);
      !applied.ok()) {
    state.SkipWithError(applied.error().c_str());
  }
  flightgear.WaitForLastWrite(before);
}

void BM_PositionOfOneTick(benchmark::State& state) {
  SlowFlightGear flightgear;
  LoadedLibrary library(flightgear.port());
  Tessmet& tessmet = library.tessmet();
  tessmet.get_curr_lat();  // the connection is made before the clock runs
  for (auto _ : state) {
    benchmark::DoNotOptimize(tessmet.get_curr_lat());
    benchmark::DoNotOptimize(tessmet.get_curr_lon());
    benchmark::DoNotOptimize(tessmet.get_alt());
  }
}
BENCHMARK(BM_PositionOfOneTick)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_FirstStationSwitch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      SlowFlightGear flightgear;
      LoadedLibrary library(flightgear.port());
      state.ResumeTiming();
      SwitchStation(flightgear, library.tessmet(), state);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstStationSwitch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_LaterStationSwitch(benchmark::State& state) {
  SlowFlightGear flightgear;
  LoadedLibrary library(flightgear.port());
  SwitchStation(flightgear, library.tessmet(), state);
  for (auto _ : state) SwitchStation(flightgear, library.tessmet(), state);
}
BENCHMARK(BM_LaterStationSwitch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
