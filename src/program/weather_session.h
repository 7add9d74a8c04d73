// The desktop program's weather, below its windows: the three weather
// commands (a chosen file, the last weather, a download), the station
// tracking cycle, the briefings and the code table. Each command is taken
// as a value and runs off the caller's thread; what it shows and hands back
// comes through a SessionPort.
//
// The worker (program/worker.h) runs the loads, the tracking steps with
// their Tessmet calls, the briefings and the code-table build one at a time,
// in the order asked: the station list, CurrentStation and the code table
// are its own and need no lock. A download's transfer runs on a thread of
// its own beside it, holding the folder's lock, so a server that is slow to
// answer never holds back a tracking step or a briefing; only the load of
// the fetched document takes the worker. The three weather commands share
// one sequence there: the load, then one tracking step that applies the
// closest station's weather (again, when the load changed it).
//
// The commands and the session's bookkeeping belong to one thread, the
// window's in the desktop program. vantrelctl drives the same session from
// its only thread, through Load and Download, which run on the calling
// thread and return when done.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/cancel_token.h"
#include "core/host_settings.h"
#include "core/random.h"
#include "download/get_metar.h"
#include "ingest/load_weather_file.h"
#include "program/session_port.h"
#include "program/ticker_port.h"
#include "program/tracking_cycle.h"
#include "program/worker.h"
#include "simweather/custom_weather.h"
#include "simweather/tessmet.h"
#include "weatherdb/code_table.h"

namespace vantrel {

// "Get Now!" or a scheduled fetch.
struct DownloadCommand {
  std::string link;    // as listed; its hour placeholders filled at the fetch
  FetchOptions fetch;  // the limits of the transfer
  // This download's own stop ("Deactivate"); may be null.
  std::shared_ptr<const CancelToken> stop;
};

struct SessionSetup {
  std::filesystem::path folder;  // the program's folder
  Tessmet& tessmet;
  // Read at start-up, before the first command, and not changed after.
  const HostSettings& host;
  const CustomWeather& custom;
  SessionPort& port;
  // The draws of the loads; each load seeds its own from the clock when none
  // is given.
  RandomSource* random = nullptr;
  // The time of the loads and of the report ages; the system's when not
  // given.
  std::function<std::time_t()> clock{};
};

class WeatherSession {
 public:
  explicit WeatherSession(SessionSetup setup);
  // Stops what runs and waits for it.
  ~WeatherSession();
  WeatherSession(const WeatherSession&) = delete;
  WeatherSession& operator=(const WeatherSession&) = delete;

  // Start-up, before the first command: codes.bin, or no table. Empty, or
  // why the file there is not the whole table.
  std::string ReadCodeTable();

  // The commands; each returns at once.

  // A load of a chosen file or of the last weather, then a tracking step.
  // False, and nothing started, while another weather command runs.
  bool LoadWeather(LoadCommand command);
  // A download, then a tracking step; false as for LoadWeather.
  bool GetMetar(DownloadCommand command);
  // The tracking timer's tick: dropped while the ticker scrolls; one that
  // comes while other work runs waits for it, and one waiting is enough.
  void TrackingTick(bool ticker_busy);
  // The briefing of `id` scrolled.
  void Brief(std::string id);
  // The keypad's "Send": the briefing of the entry's first four characters,
  // or of the closest station when it is empty.
  void Send(std::string entry);
  // The code table built anew from wpt.lst.
  void BuildCodes();

  // A load or a download has been asked for and has not yet ended.
  bool WeatherCommandRunning() const { return weather_running_; }
  // The same for a download.
  bool DownloadRunning() const { return download_running_; }
  // No work is queued or running, and what it reported has been delivered.
  bool Idle() const { return jobs_ == 0; }

  // The way out: no command is taken any more, the running work is asked to
  // stop and waited for, at most `limit`; true when it ended in time.
  bool Stop(std::chrono::milliseconds limit);

  // On the calling thread, with no command running: a load alone, and a
  // download alone, without the tracking step.
  Result<LoadedWeather> Load(const LoadCommand& command);
  Result<DownloadedWeather> Download(const DownloadCommand& command);

  // The worker's; read them only while Idle().
  const std::string& CurrentStation() const {
    return tracking_.CurrentStation();
  }
  const StationList& station_list() const { return load_.station_list; }
  const CodeTable& code_table() const { return codes_; }

 private:
  class Strip;
  struct LoadEnd;

  // A job of the session: a weather command's job says how it ended.
  using Job = std::function<std::optional<WeatherEnd>(const CancelToken&)>;
  // `job` as the worker or the fetch thread runs it: not at all when
  // cancelled before it began (a weather command then ends as
  // `if_not_run`), a failure that got away shown, and its end counted on
  // the commands' thread.
  Worker::Job Counted(Job job, std::optional<WeatherEnd> if_not_run);
  // Runs `job` on the worker, counted.
  void Post(Job job, std::optional<WeatherEnd> if_not_run = std::nullopt);
  void Ended(const std::optional<WeatherEnd>& end);
  WeatherEnd LoadThenTrack(const LoadEnd& end);
  LoadEnd LoadFile(const LoadCommand& command, const CancelToken& cancel);
  LoadEnd LoadDownload(FetchedDocument document, const DownloadCommand& command,
                       const CancelToken& cancel);
  DownloadEnvironment DownloadEnv(const DownloadCommand& command,
                                  const CancelToken* cancel);
  std::string Briefing(std::string_view id);
  std::optional<int64_t> StoredReportTime(std::string_view id);
  std::time_t Now() const;
  void ScrollOnCommandThread(std::string text);

  SessionSetup setup_;
  LoadState load_;
  CodeTable codes_;
  std::unique_ptr<Strip> strip_;
  TrackingCycle tracking_;
  // Asked for and not yet ended; a download's load is counted from the
  // fetch thread.
  std::atomic<int> jobs_{0};
  // The commands' thread's.
  bool weather_running_ = false;
  bool download_running_ = false;
  bool ended_ = false;
  std::atomic<bool> tick_waiting_{false};
  // Last: they end first, so no work outlives what it uses.
  Worker worker_;
  Worker fetcher_;  // the transfers of downloads
};

}  // namespace vantrel
