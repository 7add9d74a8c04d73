// The desktop program's own speed and the window's responsiveness.
//
// Start-up to "Ready..." with the full code table; then, for each long
// operation, the longest gap in serving the window's events while it runs:
// a 5 ms timer of the window's event loop notes the time between its ticks,
// so a window that stays responsive shows gaps of about 5 ms and one that
// waits on the work shows the wait. Measured over
//   (a) a load of the real-report corpus through the window, beside the same
//       load by `vantrelctl load` in the same program folder (the "ratio" of
//       the two wall times, and of their processor times);
//   (b) that corpus repeated to 200 MB;
//   (c) a tracking step against a Tessmet whose position reads take 500 ms;
//   (d) a download from a loopback server that sends the file a piece at a
//       time, with its load and tracking step;
//   (e) "Deactivate" pressed while a download drips in a byte at a time:
//       also the time from the click until the download has ended;
//   (f) a download from a server that never answers, while the aircraft
//       moves between stations and a briefing is asked for: the time from
//       each move until the Closest label shows the new station (the
//       tracking timer runs every second here), and from the click until
//       the briefing starts to scroll;
//   (g) Exit while a download waits on a name server that never answers:
//       the time Exit takes to end the window.
// Without the corpus (VANTREL_METAR_CORPUS, or the shared corpus beside the
// repository) the loads read a generated file of reports for the stations of
// the program folder's database, of about the corpus's size.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text_lines.h"
#include "shell/auto_download.h"
#include "shell/main_window.h"
#include "testing/dead_name_server/dead_name_server.h"
#include "testing/loopback_http_server.h"
#include "testing/slow_tessmet.h"
#include "weatherdb/code_table_file.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"

extern char** environ;

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kLargeFileBytes = int64_t{200} << 20;
constexpr int64_t kGeneratedFileBytes = int64_t{7} << 20;

class YesDialogs final : public Dialogs {
 public:
  void Tell(std::string_view, std::string_view, MessageIcon) override {}
  bool AskYesNo(std::string_view, std::string_view) override { return true; }
  std::optional<fs::path> ChooseWeatherFile(const fs::path&) override {
    return file;
  }
  std::optional<fs::path> file;
};

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) +
         static_cast<double>(time.tv_usec) / 1e6;
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) / 1e9;
}

double Milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Runs the program with its output thrown away; true when it ended with 0.
// Adds the processor time it used to `cpu_seconds`.
bool RunProcess(const std::vector<std::string>& argv, double& cpu_seconds) {
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return false;
  }
  cpu_seconds += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::path CorpusPath() {
  if (const char* given = std::getenv("VANTREL_METAR_CORPUS")) return given;
  return VANTREL_DEFAULT_CORPUS;
}

// A program folder of its own with the build's station database, code table,
// host parameters, stand-in Tessmet and a copy of vantrelctl; the aircraft
// near Atlanta.
struct ProgramFolderCopy {
  ProgramFolderCopy() {
    folder = fs::temp_directory_path() /
             ("vantrel_shell_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* name : {kDatabaseFileName, kCodeTableFileName, "cv98.par",
                             "Tessmet.so", "vantrelctl"}) {
      const fs::path from = fs::path(VANTREL_APP_DIR) / name;
      if (fs::exists(from)) fs::copy_file(from, folder / name);
    }
    SetAircraft(33.6, -84.4);
  }
  ~ProgramFolderCopy() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Published as this process's: the stand-in takes a position only while
  // its writer runs.
  void SetAircraft(double latitude, double longitude) const {
    std::ofstream(folder / "fs98sim.pos", std::ios::trunc)
        << latitude << " " << longitude << " 1000 " << ::getpid() << "\n";
  }

  // The corpus as `name`, repeated until the file holds at least `bytes`;
  // a generated file of about the corpus's size when there is no corpus.
  // Says which in `source`.
  fs::path AddReports(const std::string& name, int64_t bytes,
                      std::string& source) const {
    const fs::path file = folder / name;
    std::string text;
    if (Result<std::string> corpus = ReadWholeFile(CorpusPath()); corpus.ok()) {
      text = std::move(corpus).value();
      source = "corpus";
    } else {
      text = GeneratedReports();
      source = "generated";
    }
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    std::ofstream out(file, std::ios::binary);
    int64_t written = 0;
    do {
      out << text;
      written += static_cast<int64_t>(text.size());
    } while (written < bytes && !text.empty());
    return file;
  }

  // Reports for the stations of the database, ten a station and a little
  // different each round.
  std::string GeneratedReports() const {
    Database db(folder / kDatabaseFileName, Database::Mode::kReadOnly);
    Statement ids =
        db.Prepare("SELECT ID FROM Stations WHERE length(ID) = 4 ORDER BY ID");
    std::vector<std::string> stations;
    while (ids.Step()) stations.push_back(ids.ColumnText(0));
    std::string text;
    for (int round = 0;
         static_cast<int64_t>(text.size()) < kGeneratedFileBytes &&
         !stations.empty();
         ++round) {
      for (size_t i = 0; i < stations.size(); ++i) {
        const int n = static_cast<int>(i) + round * 7;
        text += stations[i] + " 16" + std::to_string(10 + round % 12) + "51Z " +
                std::to_string(100 + n % 26 * 10) + "1" +
                std::to_string(n % 10) + "KT 10SM FEW0" +
                std::to_string(10 + n % 80) + " " +
                std::to_string(10 + n % 20) + "/0" + std::to_string(n % 10) +
                " A29" + std::to_string(10 + n % 80) + "\r\n";
      }
    }
    return text;
  }

  fs::path folder;
};

// What the 5 ms timer saw: the longest time between two of its ticks, and
// how many of those times passed the 50 ms a person starts to notice.
struct Gaps {
  Clock::duration longest{};
  int over_50ms = 0;
  int ticks = 0;

  void Add(const Gaps& more) {
    longest = std::max(longest, more.longest);
    over_50ms += more.over_50ms;
    ticks += more.ticks;
  }
  void Report(benchmark::State& state) const {
    state.counters["longest_gap_ms"] = Milliseconds(longest);
    state.counters["gaps_over_50ms"] = over_50ms;
    state.counters["ticks"] = ticks;
  }
};

// The window's event loop, run from `start` until `done()` holds, while a
// 5 ms timer notes the gaps between its ticks.
Gaps RunUntil(Clock::time_point start, const std::function<bool()>& done) {
  Gaps gaps;
  Clock::time_point last = start;
  QEventLoop loop;
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    gaps.longest = std::max(gaps.longest, now - last);
    gaps.over_50ms += now - last > std::chrono::milliseconds(50);
    ++gaps.ticks;
    last = now;
    if (done()) loop.quit();
  });
  ticks.start(5);
  loop.exec();
  return gaps;
}

std::unique_ptr<Tolm> MakeWindow(const fs::path& folder, YesDialogs** dialogs,
                                 std::unique_ptr<Tessmet> tessmet = {}) {
  auto owned = std::make_unique<YesDialogs>();
  *dialogs = owned.get();
  Tolm::Options options;
  options.folder = folder;
  options.dialogs = std::move(owned);
  options.tessmet = std::move(tessmet);
  options.end_process = [](int) {};
  return std::make_unique<Tolm>(std::move(options));
}

// "Load Metar File" of `file` answered Yes, to the end of its tracking step.
Gaps LoadThroughWindow(Tolm& window, YesDialogs& dialogs,
                       const fs::path& file) {
  dialogs.file = file;
  const Clock::time_point start = Clock::now();
  window.findChild<QPushButton*>("Command6")->click();
  return RunUntil(start, [&] { return window.JobsDone(); });
}

// "Get Now!" of the first link in the download window, as the pilot
// presses it; returns once the window has closed.
void GetNow(AutoDownload& auto_download) {
  QTimer::singleShot(0, [&] {
    DownloadWindow* download = auto_download.window();
    download->links_list->setCurrentRow(0);
    download->get_now_button->click();
  });
  auto_download.Open();
}

bool LoadedWholly(Tolm& window) {
  return window.findChild<QLabel*>("Status")->text().startsWith(
             "Done Processing") ||
         window.session().CurrentStation() == "KATL";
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

// The gaps of a window with nothing to do, for 3 s: what this machine's
// scheduling alone costs the measure.
void BM_IdleWindow(benchmark::State& state) {
  ProgramFolderCopy copy;
  YesDialogs* dialogs = nullptr;
  std::unique_ptr<Tolm> window = MakeWindow(copy.folder, &dialogs);
  window->Start();
  Gaps gaps;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    gaps.Add(RunUntil(
        start, [&] { return Clock::now() - start > std::chrono::seconds(3); }));
  }
  gaps.Report(state);
}
BENCHMARK(BM_IdleWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

// (a): each iteration loads the file with vantrelctl, then through the
// window, so both see the same machine load.
void BM_LoadThroughWindowBesideVantrelctl(benchmark::State& state) {
  ProgramFolderCopy copy;
  std::string source;
  const fs::path file = copy.AddReports("reports.txt", 0, source);
  YesDialogs* dialogs = nullptr;
  std::unique_ptr<Tolm> window = MakeWindow(copy.folder, &dialogs);
  window->Start();
  LoadThroughWindow(*window, *dialogs, file);  // repairs the line ends once
  if (!LoadedWholly(*window)) {
    state.SkipWithError("the file does not load");
    return;
  }
  const std::string vantrelctl = (copy.folder / "vantrelctl").string();
  double ctl_seconds = 0;
  double ctl_cpu = 0;
  double window_seconds = 0;
  double window_cpu = 0;
  Gaps gaps;
  for (auto _ : state) {
    const Clock::time_point ctl_start = Clock::now();
    if (!RunProcess({vantrelctl, "load", file.string(), "--yes"}, ctl_cpu)) {
      state.SkipWithError("vantrelctl load failed");
      return;
    }
    ctl_seconds +=
        std::chrono::duration<double>(Clock::now() - ctl_start).count();
    const double cpu_before = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    gaps.Add(LoadThroughWindow(*window, *dialogs, file));
    const double seconds =
        std::chrono::duration<double>(Clock::now() - start).count();
    window_cpu += ProcessCpuSeconds() - cpu_before;
    window_seconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double runs = static_cast<double>(state.iterations());
  state.SetLabel(source);
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
  gaps.Report(state);
  state.counters["window_ms"] = window_seconds / runs * 1000;
  state.counters["vantrelctl_ms"] = ctl_seconds / runs * 1000;
  state.counters["ratio"] = window_seconds / ctl_seconds;
  state.counters["cpu_ratio"] = window_cpu / ctl_cpu;
  state.counters["stations"] =
      static_cast<double>(window->session().station_list().entries.size());
}
BENCHMARK(BM_LoadThroughWindowBesideVantrelctl)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// (b)
void BM_Load200MBThroughWindow(benchmark::State& state) {
  ProgramFolderCopy copy;
  std::string source;
  const fs::path file = copy.AddReports("reports.txt", kLargeFileBytes, source);
  YesDialogs* dialogs = nullptr;
  std::unique_ptr<Tolm> window = MakeWindow(copy.folder, &dialogs);
  window->Start();
  Gaps gaps;
  for (auto _ : state) gaps.Add(LoadThroughWindow(*window, *dialogs, file));
  if (!LoadedWholly(*window)) state.SkipWithError("the file did not load");
  state.SetLabel(source);
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
  gaps.Report(state);
}
BENCHMARK(BM_Load200MBThroughWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// (c): the aircraft jumps between Atlanta and London, so that every step
// reads the position twice (1 s) and switches stations.
void BM_TrackingStepWithSlowSimulator(benchmark::State& state) {
  ProgramFolderCopy copy;
  YesDialogs* dialogs = nullptr;
  auto tessmet = std::make_unique<testing::SlowTessmet>(
      std::make_unique<TessmetLibrary>(copy.folder / kTessmetFileName),
      std::chrono::milliseconds(500));
  std::unique_ptr<Tolm> window =
      MakeWindow(copy.folder, &dialogs, std::move(tessmet));
  window->Start();
  std::string source;
  LoadThroughWindow(*window, *dialogs,
                    copy.AddReports("reports.txt", 0, source));
  Gaps gaps;
  int switches = 0;
  bool east = false;
  for (auto _ : state) {
    east = !east;
    if (east) {
      copy.SetAircraft(51.47, -0.45);
    } else {
      copy.SetAircraft(33.6, -84.4);
    }
    const std::string before = window->session().CurrentStation();
    const Clock::time_point start = Clock::now();
    window->TrackingTick();
    gaps.Add(RunUntil(start, [&] { return window->JobsDone(); }));
    switches += window->session().CurrentStation() != before;
  }
  gaps.Report(state);
  state.counters["switches"] = switches;
}
BENCHMARK(BM_TrackingStepWithSlowSimulator)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// (d): the first 2 MB of the reports, sent 32 KB every 10 ms.
void BM_DripDownloadThroughWindow(benchmark::State& state) {
  ProgramFolderCopy copy;
  std::string source;
  std::string body =
      ReadWholeFile(copy.AddReports("reports.txt", 0, source)).value_or("");
  const size_t cut = body.find('\n', size_t{2} << 20);
  if (cut != std::string::npos) body.resize(cut + 1);
  testing::LoopbackHttpServer server;
  server.Drip("/metar.txt", body, 32 << 10, std::chrono::milliseconds(10));
  std::ofstream(copy.folder / "metlinks.txt", std::ios::binary)
      << server.Url("/metar.txt") << "\r\n";
  YesDialogs* dialogs = nullptr;
  std::unique_ptr<Tolm> window = MakeWindow(copy.folder, &dialogs);
  AutoDownload auto_download(*window);
  window->Start();
  Gaps gaps;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    GetNow(auto_download);
    gaps.Add(RunUntil(start, [&] { return window->JobsDone(); }));
  }
  // The tip may also name lines a loaded document lost; the line says
  // whether the download failed.
  if (window->findChild<QLabel*>("Status")->text() == kDownloadErrorText) {
    state.SkipWithError("the download failed");
  }
  state.SetLabel(source);
  state.counters["MB"] = static_cast<double>(body.size()) / (1 << 20);
  gaps.Report(state);
}
BENCHMARK(BM_DripDownloadThroughWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// (e): "Deactivate" pressed while a document drips in a byte every 10 ms:
// the time from the click to the end of the download's job (the window sees
// it at its next 5 ms tick), and the window's gaps meanwhile.
void BM_CancelDownloadThroughWindow(benchmark::State& state) {
  ProgramFolderCopy copy;
  std::string body;
  while (body.size() < (size_t{1} << 20)) {
    body += "KATL 161152Z 27010KT 10SM FEW040 22/12 A3001\r\n";
  }
  testing::LoopbackHttpServer server;
  server.Drip("/metar.txt", body, 1, std::chrono::milliseconds(10));
  std::ofstream(copy.folder / "metlinks.txt", std::ios::binary)
      << server.Url("/metar.txt") << "\r\n";
  YesDialogs* dialogs = nullptr;
  std::unique_ptr<Tolm> window = MakeWindow(copy.folder, &dialogs);
  AutoDownload auto_download(*window);
  window->Start();
  Gaps gaps;
  Clock::duration slowest{};
  Clock::duration total{};
  int stopped = 0;
  for (auto _ : state) {
    const int dripped = server.bytes_dripped();
    GetNow(auto_download);
    RunUntil(Clock::now(), [&] { return server.bytes_dripped() > dripped; });
    Clock::time_point click{};
    QTimer::singleShot(0, [&] {
      click = Clock::now();
      auto_download.window()->deactivate_button->click();
    });
    auto_download.Open();
    gaps.Add(RunUntil(click, [&] { return window->JobsDone(); }));
    const Clock::duration took = Clock::now() - click;
    slowest = std::max(slowest, took);
    total += took;
    ++stopped;
  }
  if (server.requests() != stopped) state.SkipWithError("a fetch was lost");
  state.counters["cancel_ms"] = Milliseconds(total) / std::max(stopped, 1);
  state.counters["slowest_cancel_ms"] = Milliseconds(slowest);
  gaps.Report(state);
}
BENCHMARK(BM_CancelDownloadThroughWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// (f): the tracking timer at 1 s; the aircraft moves to London and back
// while the download waits; then, with the strip shown, the KATL briefing.
void BM_TrackingDuringAStalledDownload(benchmark::State& state) {
  constexpr int kTickMs = 1000;
  ProgramFolderCopy copy;
  testing::LoopbackHttpServer server;
  server.Answer("/metar.txt", 200, "KATL 161152Z 27010KT 10SM 22/12 A3001\r\n",
                "", testing::ScriptedAnswer::Kind::kStall);
  std::ofstream(copy.folder / "metlinks.txt", std::ios::binary)
      << server.Url("/metar.txt") << "\r\n";
  YesDialogs* dialogs = nullptr;
  std::unique_ptr<Tolm> window = MakeWindow(copy.folder, &dialogs);
  AutoDownload auto_download(*window);
  window->Start();
  std::string source;
  LoadThroughWindow(*window, *dialogs,
                    copy.AddReports("reports.txt", 0, source));
  window->tracking_timer().setInterval(kTickMs);
  QLabel& closest = *window->findChild<QLabel*>("Closest");
  Gaps gaps;
  Clock::duration slowest_switch{};
  Clock::duration slowest_briefing{};
  for (auto _ : state) {
    GetNow(auto_download);
    const int requests = server.requests();
    gaps.Add(RunUntil(Clock::now(), [&] {
      return server.requests() > requests || !auto_download.DownloadRunning();
    }));
    for (const char* id : {"EGLL", "KATL"}) {
      if (id[0] == 'E') {
        copy.SetAircraft(51.47, -0.45);
      } else {
        copy.SetAircraft(33.6, -84.4);
      }
      const Clock::time_point moved = Clock::now();
      gaps.Add(RunUntil(moved, [&] {
        return closest.text().startsWith(id) ||
               Clock::now() - moved > std::chrono::seconds(60);
      }));
      slowest_switch = std::max(slowest_switch, Clock::now() - moved);
    }
    window->findChild<QPushButton*>("Command1")->click();  // the strip shown
    const Clock::time_point asked = Clock::now();
    window->findChild<QPushButton*>("Command2")->click();  // KATL briefing
    gaps.Add(RunUntil(asked, [&] {
      return window->strip().TickerBusy() ||
             Clock::now() - asked > std::chrono::seconds(60);
    }));
    slowest_briefing = std::max(slowest_briefing, Clock::now() - asked);
    if (!auto_download.DownloadRunning()) {
      state.SkipWithError("the download ended while measured");
    }
    auto_download.StopDownload();
    gaps.Add(RunUntil(Clock::now(), [&] { return window->JobsDone(); }));
  }
  state.SetLabel(source);
  state.counters["tick_ms"] = kTickMs;
  state.counters["slowest_switch_ms"] = Milliseconds(slowest_switch);
  state.counters["slowest_briefing_ms"] = Milliseconds(slowest_briefing);
  gaps.Report(state);
}
BENCHMARK(BM_TrackingDuringAStalledDownload)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// (g): Exit while "Get Now!" waits on a name lookup that hangs for 20 s: how
// long Exit takes, from its call until the window has ended.
void BM_ExitDuringDeadNameLookup(benchmark::State& state) {
  ProgramFolderCopy copy;
  std::ofstream(copy.folder / "metlinks.txt", std::ios::binary)
      << "http://metar" << kDeadNameSuffix << "/metar.txt\r\n";
  Clock::duration slowest{};
  Clock::duration total{};
  int exits = 0;
  for (auto _ : state) {
    YesDialogs* dialogs = nullptr;
    std::unique_ptr<Tolm> window = MakeWindow(copy.folder, &dialogs);
    AutoDownload auto_download(*window);
    window->Start();
    const int begun = vantrel_dead_lookups_begun();
    QTimer::singleShot(0, [&] {
      DownloadWindow* download = auto_download.window();
      download->links_list->setCurrentRow(0);
      download->get_now_button->click();
    });
    auto_download.Open();
    RunUntil(Clock::now(),
             [&] { return vantrel_dead_lookups_begun() > begun; });
    const Clock::time_point exit = Clock::now();
    window->Shutdown();
    const Clock::duration took = Clock::now() - exit;
    slowest = std::max(slowest, took);
    total += took;
    ++exits;
  }
  state.counters["exit_ms"] = Milliseconds(total) / std::max(exits, 1);
  state.counters["slowest_exit_ms"] = Milliseconds(slowest);
}
BENCHMARK(BM_ExitDuringDeadNameLookup)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace vantrel
