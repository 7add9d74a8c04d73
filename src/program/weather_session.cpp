#include "program/weather_session.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <utility>

#include "briefing/briefing.h"
#include "core/local_time.h"
#include "program/keypad.h"
#include "simweather/change_station.h"
#include "weatherdb/code_table_builder.h"
#include "weatherdb/code_table_file.h"
#include "weatherdb/report_age.h"
#include "weatherdb/schema.h"

namespace vantrel {

namespace {

// Why a tracking step failed, and what was left out of the document the
// download loaded: the status tool tip's text.
std::string TipOf(const std::string& reason, const std::string& note) {
  if (note.empty()) return reason;
  return reason + "; " + note;
}

// A download that went through, for the status line.
std::string DownloadedText(size_t stations, const std::string& link) {
  return "Downloaded " + std::to_string(stations) +
         (stations == 1 ? " station from " : " stations from ") + link +
         " at " + LocalTime(std::chrono::system_clock::now(), "%H:%M");
}

}  // namespace

// The strip as the tracking cycle sees it on the worker: its visibility as
// it is now, and a scroll started on the commands' thread without waiting
// for it.
class WeatherSession::Strip final : public TickerPort {
 public:
  explicit Strip(WeatherSession& session) : session_(session) {}
  bool StripVisible() const override {
    return session_.setup_.port.StripVisible();
  }
  void ScrollTicker(std::string_view text) override {
    session_.ScrollOnCommandThread(std::string(text));
  }

 private:
  WeatherSession& session_;
};

// How a load ended, for the tracking step and the report that follow it.
struct WeatherSession::LoadEnd {
  bool start_tracking = false;  // the load completed
  bool track = false;           // a tracking step follows
  WeatherEnd report;
  std::string note;  // what was left out of a downloaded document
  std::string done;  // what a download that went through says
};

WeatherSession::WeatherSession(SessionSetup setup)
    : setup_(std::move(setup)),
      strip_(std::make_unique<Strip>(*this)),
      tracking_(TrackingEnvironment{
          setup_.tessmet, load_.station_list, setup_.port, *strip_,
          [this](std::string_view id) {
            return ReadStationWeatherFile(id,
                                          setup_.folder / kDatabaseFileName);
          },
          [this](const StationWeather& weather) {
            return ApplyWeather(weather.weather, weather.cloud_types,
                                ApplyLimits{setup_.host, setup_.custom},
                                setup_.tessmet, setup_.port);
          },
          [this](std::string_view id) { return Briefing(id); },
          [this](std::string_view caption) {
            setup_.port.Deliver([this, caption = std::string(caption)] {
              setup_.port.ShowClosest(caption);
            });
          },
          [this](std::string_view id) { return StoredReportTime(id); },
          [this] { return Now(); }}) {}

WeatherSession::~WeatherSession() {
  worker_.Close();
  fetcher_.Close();
  worker_.Cancel();
  fetcher_.Cancel();
}

std::string WeatherSession::ReadCodeTable() {
  try {
    CodeTableRead codes =
        vantrel::ReadCodeTable(setup_.folder / kCodeTableFileName);
    codes_ = std::move(codes.table);
    return std::move(codes.problem);
  } catch (const std::exception& error) {
    // No table: the briefing falls back to the closest station.
    return error.what();
  }
}

Worker::Job WeatherSession::Counted(Job job,
                                    std::optional<WeatherEnd> if_not_run) {
  return [this, job = std::move(job),
          end = std::move(if_not_run)](const CancelToken& cancel) mutable {
    // A job cancelled before it began only says that it has ended.
    try {
      if (!cancel.Cancelled()) end = job(cancel);
    } catch (const std::exception& error) {
      setup_.port.ShowStatus(error.what());
    }
    setup_.port.Flush();
    setup_.port.Deliver([this, end] { Ended(end); });
  };
}

void WeatherSession::Post(Job job, std::optional<WeatherEnd> if_not_run) {
  if (ended_) return;
  ++jobs_;
  worker_.Post(Counted(std::move(job), std::move(if_not_run)));
}

void WeatherSession::Ended(const std::optional<WeatherEnd>& end) {
  --jobs_;
  if (end) {
    weather_running_ = false;
    if (end->download) download_running_ = false;
    setup_.port.WeatherEnded(*end);
  }
  setup_.port.WorkEnded();
}

bool WeatherSession::LoadWeather(LoadCommand command) {
  if (weather_running_ || ended_) return false;
  weather_running_ = true;
  Post(
      [this, command = std::move(command)](const CancelToken& cancel) {
        return std::optional(LoadThenTrack(LoadFile(command, cancel)));
      },
      WeatherEnd{});
  return true;
}

// The transfer runs on the fetch thread; the document it brings is handed
// to the worker for its load and the tracking step. A download that ends
// without a document ends there.
bool WeatherSession::GetMetar(DownloadCommand command) {
  if (weather_running_ || ended_) return false;
  weather_running_ = true;
  download_running_ = true;
  ++jobs_;
  const WeatherEnd stopped_end{true, false, std::nullopt, {}};
  fetcher_.Post(Counted(
      [this, command = std::move(command),
       stopped_end](const CancelToken& cancel) -> std::optional<WeatherEnd> {
        const CancelToken stopped(command.stop.get(), &cancel);
        DownloadEnvironment env = DownloadEnv(command, &stopped);
        std::string detail;
        if (env.fetch.detail == nullptr) env.fetch.detail = &detail;
        Result<FetchedDocument> fetched = FetchForLoad(command.link, env);
        // The HTTP client's own words go to the log, not to the pilot.
        if (!detail.empty()) {
          std::cerr << "Vantrel: download: " << detail << "\n";
        }
        if (!fetched.ok()) {
          const bool busy = fetched.kind() == ErrorKind::kBusy;
          if (busy) setup_.port.ShowStatus(kDownloadErrorText);
          return WeatherEnd{true, busy, fetched.error(), {}};
        }
        // A std::function is copied, a lock and a part file are not.
        auto document =
            std::make_shared<FetchedDocument>(std::move(fetched).value());
        ++jobs_;  // before this job's end is counted
        if (!worker_.Post(Counted(
                [this, command, document](const CancelToken& cancel) {
                  return std::optional(LoadThenTrack(
                      LoadDownload(std::move(*document), command, cancel)));
                },
                stopped_end))) {
          --jobs_;
          return stopped_end;  // the program is ending
        }
        return std::nullopt;  // the load's end ends the download
      },
      stopped_end));
  return true;
}

WeatherSession::LoadEnd WeatherSession::LoadFile(const LoadCommand& command,
                                                 const CancelToken& cancel) {
  LoadEnvironment env{setup_.folder, setup_.port, setup_.random};
  env.cancel = &cancel;
  env.clock = setup_.clock;
  const Result<LoadedWeather> result = LoadWeatherFile(command, load_, env);
  LoadEnd end;
  end.start_tracking = result.ok();
  // A load that ended without new weather says why on the status line, and
  // in the system's own words in its tool tip (where the reason itself stays
  // when the tracking step that follows replaces the line); a No or a stop
  // needs neither.
  if (!result.error().empty()) {
    setup_.port.ShowStatus(result.error());
    end.report.tip = result.detail().empty() ? result.error() : result.detail();
  } else if (result.ok()) {
    end.report.tip = std::string();
  }
  // A load that ended with the folder's weather as it was (a No, no weather
  // in the file, old rows that could not be deleted) is still followed by a
  // tracking step; one stopped, refused or failed is not.
  end.track = result.ok() || (result.kind() != ErrorKind::kCancelled &&
                              result.kind() != ErrorKind::kFailed &&
                              result.kind() != ErrorKind::kBusy);
  // Without a station there is no weather to apply: the load's reason stays
  // on the line, and the Closest line names no station.
  if (end.track && load_.station_list.entries.empty()) {
    end.track = false;
    setup_.port.Deliver([this] { setup_.port.ShowClosest({}); });
  }
  return end;
}

WeatherSession::LoadEnd WeatherSession::LoadDownload(
    FetchedDocument document, const DownloadCommand& command,
    const CancelToken& cancel) {
  const CancelToken stopped(command.stop.get(), &cancel);
  const Result<LoadedWeather> loaded =
      LoadFetchedDocument(document, load_, DownloadEnv(command, &stopped));
  const Result<DownloadedWeather> finished =
      FinishDownload(std::move(document), loaded, setup_.port);
  LoadEnd end;
  end.start_tracking = loaded.ok();
  end.track = finished.ok();
  end.report.download = true;
  if (finished.ok()) {
    end.note = finished.value().note;
    end.report.tip = end.note;
    end.done = DownloadedText(load_.station_list.entries.size(), command.link);
  } else {
    end.report.tip = finished.error();
  }
  return end;
}

// The one sequence of the three weather commands, on the worker once the
// load has ended: the tracking timer on after a completed load, the load's
// last text shown, and one tracking step.
WeatherEnd WeatherSession::LoadThenTrack(const LoadEnd& end) {
  if (end.start_tracking) {
    setup_.port.Deliver([this] { setup_.port.StartTracking(); });
  }
  setup_.port.Flush();
  WeatherEnd report = end.report;
  if (end.track) {
    // A failed step shows its reason on the status line itself; a download
    // that ends with one failed.
    const Result<void> step =
        tracking_.UpdateClosestStation(TrackingStep::kAfterLoad);
    if (!step.ok() && report.download) {
      setup_.port.ShowStatus(kDownloadErrorText);
      report.tip = TipOf(step.error(), end.note);
    } else if (!end.done.empty()) {
      setup_.port.ShowStatus(end.done);
      report.done = end.done;
    }
  }
  return report;
}

void WeatherSession::TrackingTick(bool ticker_busy) {
  if (ticker_busy || ended_ || tick_waiting_.exchange(true)) return;
  Post([this](const CancelToken&) -> std::optional<WeatherEnd> {
    tick_waiting_ = false;
    // A failed step shows its reason on the status line itself.
    static_cast<void>(tracking_.UpdateClosestStation(TrackingStep::kTick));
    return std::nullopt;
  });
}

// A database that cannot be read has no time to show: the caption then
// gives the station alone.
std::optional<int64_t> WeatherSession::StoredReportTime(std::string_view id) {
  try {
    Database db(setup_.folder / kDatabaseFileName, Database::Mode::kReadOnly);
    return ReadReportTime(db, id);
  } catch (const DbError&) {
    return std::nullopt;
  }
}

std::time_t WeatherSession::Now() const {
  return setup_.clock ? setup_.clock() : std::time(nullptr);
}

std::string WeatherSession::Briefing(std::string_view id) {
  return BuildBriefing(
      id, BriefingSources{setup_.folder / kDatabaseFileName, codes_,
                          load_.station_list, setup_.host, setup_.port});
}

void WeatherSession::Brief(std::string id) {
  Post([this,
        id = std::move(id)](const CancelToken&) -> std::optional<WeatherEnd> {
    // A database that cannot be read is told by Counted.
    ScrollOnCommandThread(Briefing(id));
    return std::nullopt;
  });
}

void WeatherSession::Send(std::string entry) {
  Post([this, entry = std::move(entry)](
           const CancelToken&) -> std::optional<WeatherEnd> {
    const std::optional<std::string> briefing = BriefingToSend(
        entry,
        SendSources{setup_.tessmet, load_.station_list, setup_.port,
                    [this](std::string_view id) { return Briefing(id); }});
    if (briefing) ScrollOnCommandThread(*briefing);
    return std::nullopt;
  });
}

void WeatherSession::BuildCodes() {
  Post([this](const CancelToken&) -> std::optional<WeatherEnd> {
    CodeTableBuild build = BuildCodeTable(setup_.folder);
    if (!build.table) {
      setup_.port.ShowStatus(build.error);
    } else {
      codes_ = std::move(*build.table);
    }
    return std::nullopt;
  });
}

void WeatherSession::ScrollOnCommandThread(std::string text) {
  setup_.port.Deliver(
      [this, text = std::move(text)] { setup_.port.ScrollTicker(text); });
}

bool WeatherSession::Stop(std::chrono::milliseconds limit) {
  ended_ = true;
  worker_.Close();
  fetcher_.Close();
  worker_.Cancel();
  fetcher_.Cancel();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const bool fetched = fetcher_.WaitUntilIdle(limit);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return worker_.WaitUntilIdle(std::max(left, std::chrono::milliseconds(0))) &&
         fetched;
}

DownloadEnvironment WeatherSession::DownloadEnv(const DownloadCommand& command,
                                                const CancelToken* cancel) {
  DownloadEnvironment env(setup_.folder, setup_.port);
  env.random = setup_.random;
  if (setup_.clock) {
    env.now = [clock = setup_.clock] {
      return std::chrono::system_clock::from_time_t(clock());
    };
  }
  env.fetch = command.fetch;
  env.cancel = cancel;
  return env;
}

Result<LoadedWeather> WeatherSession::Load(const LoadCommand& command) {
  LoadEnvironment env{setup_.folder, setup_.port, setup_.random};
  env.clock = setup_.clock;
  return LoadWeatherFile(command, load_, env);
}

Result<DownloadedWeather> WeatherSession::Download(
    const DownloadCommand& command) {
  return DownloadMetarFile(command.link, load_,
                           DownloadEnv(command, command.stop.get()));
}

}  // namespace vantrel
