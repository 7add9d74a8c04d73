// The desktop program's own speed: start-up to "Ready..." with the full code
// table, and a load of the real-report corpus through the main window beside
// the same load without a window. The window's load also reports the longest
// time it went without serving events, and how long the tracking steps that
// a timer ran in the middle of the load took (a step that waited for the
// load's transaction would show here).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/frontend.h"
#include "ingest/load_weather_file.h"
#include "shell/main_window.h"
#include "weatherdb/code_table_file.h"
#include "weatherdb/schema.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class YesDialogs final : public Dialogs {
 public:
  void Tell(std::string_view, std::string_view, MessageIcon) override {}
  bool AskYesNo(std::string_view, std::string_view) override { return true; }
  std::optional<fs::path> ChooseWeatherFile(const fs::path&) override {
    return file;
  }
  std::optional<fs::path> file;
};

// What vantrelctl's console does with a status text, minus the printing.
class HeadlessFrontend final : public Frontend {
 public:
  void ShowStatus(std::string_view text) override { last_.assign(text); }
  bool AskYesNo(std::string_view, std::string_view) override { return true; }
  void Tell(std::string_view, std::string_view, MessageIcon) override {}
  void ServePendingEvents() override {}

 private:
  std::string last_;
};

fs::path CorpusPath() {
  if (const char* given = std::getenv("VANTREL_METAR_CORPUS")) return given;
  return VANTREL_DEFAULT_CORPUS;
}

// A program folder of its own with the build's station database, code table
// and host parameters.
struct ProgramFolderCopy {
  ProgramFolderCopy() {
    folder = fs::temp_directory_path() /
             ("vantrel_shell_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* name :
         {kDatabaseFileName, kCodeTableFileName, "cv98.par", "Tessmet.so"}) {
      const fs::path from = fs::path(VANTREL_APP_DIR) / name;
      if (fs::exists(from)) fs::copy_file(from, folder / name);
    }
  }
  ~ProgramFolderCopy() { fs::remove_all(folder); }
  // The real-report corpus as corpus.txt; false when there is none.
  bool AddCorpus() const {
    const fs::path corpus = CorpusPath();
    if (!fs::exists(corpus)) return false;
    fs::copy_file(corpus, folder / "corpus.txt");
    return true;
  }
  fs::path folder;
};

std::unique_ptr<Tolm> MakeWindow(const fs::path& folder, YesDialogs** dialogs) {
  auto owned = std::make_unique<YesDialogs>();
  *dialogs = owned.get();
  Tolm::Options options;
  options.folder = folder;
  options.dialogs = std::move(owned);
  options.end_process = [](int) {};
  return std::make_unique<Tolm>(std::move(options));
}

void BM_StartUpToReady(benchmark::State& state) {
  ProgramFolderCopy copy;
  if (!fs::exists(copy.folder / kCodeTableFileName)) {
    state.SkipWithError("codes.bin not built");
    return;
  }
  for (auto _ : state) {
    YesDialogs* dialogs = nullptr;
    std::unique_ptr<Tolm> window = MakeWindow(copy.folder, &dialogs);
    window->Start();
    if (window->findChild<QLabel*>("Status")->text() != "Ready...") {
      state.SkipWithError("start-up did not end with Ready...");
      break;
    }
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToReady)->Unit(benchmark::kMillisecond);

void BM_LoadCorpusWithoutWindow(benchmark::State& state) {
  ProgramFolderCopy copy;
  if (!copy.AddCorpus()) {
    state.SkipWithError("no corpus");
    return;
  }
  HeadlessFrontend frontend;
  LoadState load;
  load.WeatherFileName = copy.folder / "corpus.txt";
  for (auto _ : state) {
    const LoadResult result =
        LoadWeatherFile(load, LoadEnvironment{copy.folder, frontend});
    if (result.outcome != LoadOutcome::kCompleted) {
      state.SkipWithError(result.error.c_str());
      break;
    }
  }
  state.counters["stations"] =
      static_cast<double>(load.station_list.entries.size());
}
BENCHMARK(BM_LoadCorpusWithoutWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_LoadCorpusThroughWindow(benchmark::State& state) {
  ProgramFolderCopy copy;
  if (!copy.AddCorpus()) {
    state.SkipWithError("no corpus");
    return;
  }
  YesDialogs* dialogs = nullptr;
  std::unique_ptr<Tolm> window = MakeWindow(copy.folder, &dialogs);
  window->Start();
  dialogs->file = copy.folder / "corpus.txt";
  // A first load, so that the ticks below have weather to read meanwhile.
  window->findChild<QPushButton*>("Command6")->click();

  Clock::duration longest_gap{};
  std::string gap_status;
  Clock::duration longest_tick{};
  int ticks = 0;
  int failed_ticks = 0;
  int switches = 0;
  QTimer ticker;
  ticker.setInterval(200);
  // The aircraft jumps between Atlanta and London, so every tick switches
  // stations and reads the stored weather while the load writes.
  bool east = false;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    east = !east;
    // Published as this process's: the stand-in takes it while it runs.
    std::ofstream(copy.folder / "fs98sim.pos", std::ios::trunc)
        << (east ? "51.47 -0.45 1000 " : "33.6 -84.4 1000 ") << ::getpid()
        << "\n";
    const Clock::time_point start = Clock::now();
    const std::string before = window->tracking().CurrentStation();
    if (window->tracking().UpdateClosestStation()) ++failed_ticks;
    if (window->tracking().CurrentStation() != before) ++switches;
    longest_tick = std::max(longest_tick, Clock::now() - start);
    ++ticks;
  });
  for (auto _ : state) {
    ticker.start();
    window->frontend().ResetGapMeasure();
    window->findChild<QPushButton*>("Command6")->click();
    if (window->frontend().longest_gap() > longest_gap) {
      longest_gap = window->frontend().longest_gap();
      gap_status = window->frontend().longest_gap_status();
    }
    ticker.stop();
  }
  using std::chrono::duration;
  state.counters["longest_gap_ms"] =
      duration<double, std::milli>(longest_gap).count();
  state.SetLabel("longest gap after: " + gap_status);
  state.counters["ticks"] = ticks;
  state.counters["switches"] = switches;
  state.counters["failed_ticks"] = failed_ticks;
  state.counters["longest_tick_ms"] =
      duration<double, std::milli>(longest_tick).count();
}
BENCHMARK(BM_LoadCorpusThroughWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace vantrel
