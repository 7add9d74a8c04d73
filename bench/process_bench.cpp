// The whole vantrelctl process against the same work done in-process, on the
// real-report corpus: `vantrelctl decode FILE --count` against decoding the
// file's lines, and `vantrelctl load FILE --yes` against LoadWeatherFile. Each
// iteration runs the process once and the in-process work once, so both see
// the same machine load; the "ratio" counter is the process time over the
// in-process time; "cpu_ratio" compares the processor time the two used
// (the child's user and system time against this thread's), which stays
// readable on a machine busy with other work. The load runs in a scratch
// program folder holding a copy of vantrelctl, of the station database and of
// the corpus. Without the corpus nothing is measured.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/frontend.h"
#include "core/random.h"
#include "core/text_lines.h"
#include "ingest/decode_report.h"
#include "ingest/load_weather_file.h"
#include "quiet_frontend.h"

extern char** environ;

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path CorpusPath() {
  const char* from_environment = std::getenv("VANTREL_METAR_CORPUS");
  return from_environment ? from_environment : VANTREL_DEFAULT_CORPUS;
}

double Seconds(Clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) +
         static_cast<double>(time.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs the program with its output thrown away and adds the processor time it
// used to `cpu_seconds`; the exit status, or -1 when it could not be started
// or did not exit.
int RunProcess(const std::vector<std::string>& argv, double& cpu_seconds) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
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
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return -1;
  }
  cpu_seconds += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Times `process` and `in_process` once per iteration and reports the
// process time as the iteration time, beside the in-process time and the
// ratio of the two.
template <typename Process, typename InProcess>
void Compare(benchmark::State& state, Process process, InProcess in_process) {
  double process_seconds = 0;
  double in_process_seconds = 0;
  double process_cpu_seconds = 0;
  double in_process_cpu_seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!process(process_cpu_seconds)) {
      state.SkipWithError("the vantrelctl process failed");
      return;
    }
    const Clock::time_point middle = Clock::now();
    const double cpu_before = ThreadCpuSeconds();
    in_process();
    in_process_cpu_seconds += ThreadCpuSeconds() - cpu_before;
    const Clock::time_point end = Clock::now();
    process_seconds += Seconds(middle - start);
    in_process_seconds += Seconds(end - middle);
    state.SetIterationTime(Seconds(middle - start));
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["process_ms"] = process_seconds / runs * 1000;
  state.counters["in_process_ms"] = in_process_seconds / runs * 1000;
  state.counters["ratio"] = process_seconds / in_process_seconds;
  state.counters["cpu_ratio"] = process_cpu_seconds / in_process_cpu_seconds;
}

void DecodeCount(benchmark::State& state, const fs::path& corpus) {
  const Result<std::string> text = ReadWholeFile(corpus);
  if (!text.ok()) {
    state.SkipWithError("the corpus cannot be read");
    return;
  }
  const std::vector<std::string_view> lines =
      SplitLines(text.value(), LineEnds::kAnyNewline);
  int64_t accepted = 0;
  Compare(
      state,
      [&](double& cpu_seconds) {
        return RunProcess({VANTRELCTL, "decode", corpus.string(), "--count",
                           "--seed", "1"},
                          cpu_seconds) == 0;
      },
      [&] {
        SeededRandom random(1);
        accepted = 0;
        for (const std::string_view line : lines) {
          const std::optional<WeatherRow> row =
              DecodeReport(line, random, std::time(nullptr));
          accepted += row.has_value();
          benchmark::DoNotOptimize(row);
        }
      });
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["accepted"] = static_cast<double>(accepted);
}

// A program folder of its own: vantrelctl finds its database beside itself.
struct LoadFolder {
  explicit LoadFolder(const fs::path& corpus) {
    folder = fs::temp_directory_path() /
             ("vantrel_process_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    program = folder / "vantrelctl";
    fs::copy_file(VANTRELCTL, program);
    fs::copy_file(VANTREL_STATION_DATABASE, folder / "tolmdb.mdb");
    file = folder / "metar.txt";
    fs::copy_file(corpus, file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
  }
  ~LoadFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  fs::path folder;
  fs::path program;
  fs::path file;
};

void Load(benchmark::State& state, const fs::path& corpus) {
  const LoadFolder scratch(corpus);
  QuietFrontend frontend;
  LoadState load;
  const auto load_in_process = [&] {
    return LoadWeatherFile(LoadCommand::ChosenFile(scratch.file), load,
                           LoadEnvironment{scratch.folder, frontend})
        .ok();
  };
  if (!load_in_process()) {
    state.SkipWithError("the corpus does not load");
    return;
  }
  Compare(
      state,
      [&](double& cpu_seconds) {
        return RunProcess({scratch.program.string(), "load",
                           scratch.file.string(), "--yes"},
                          cpu_seconds) == 0;
      },
      load_in_process);
  state.counters["stations"] =
      static_cast<double>(load.station_list.entries.size());
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  const std::filesystem::path corpus = vantrel::CorpusPath();
  if (std::filesystem::is_regular_file(corpus)) {
    benchmark::RegisterBenchmark(
        "WholeProcess/decode_count_vs_decoder",
        [&](benchmark::State& state) { vantrel::DecodeCount(state, corpus); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark(
        "WholeProcess/load_vs_in_process_load",
        [&](benchmark::State& state) { vantrel::Load(state, corpus); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
