// One download: the selected link fetched into tolm.txt in the program's
// folder, loaded without a question, then one step of the station tracking.
//
// The transfer runs on a worker thread while the caller keeps serving window
// events, so the window stays responsive, yet GetMetar returns only when the
// whole download is done, as its callers expect. Any failure ends it with
// "Error Downloading METAR File" on the status line; the reason is returned
// for the window to keep where the user can find it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/frontend.h"
#include "download/http_fetch.h"
#include "download/schedule.h"
#include "ingest/load_weather_file.h"

namespace vantrel {

inline constexpr const char* kDownloadingText = "Downloading METAR File";
inline constexpr const char* kDownloadErrorText =
    "Error Downloading METAR File";

struct DownloadEnvironment {
  DownloadEnvironment(std::filesystem::path folder, Frontend& shown_on,
                      std::function<void()> tracking_step)
      : program_folder(std::move(folder)),
        frontend(shown_on),
        UpdateClosestStation(std::move(tracking_step)) {}

  std::filesystem::path program_folder;
  Frontend& frontend;
  // The tracking step that follows a completed load; it throws to say that
  // it failed.
  std::function<void()> UpdateClosestStation;
  FetchOptions fetch;
  // The longest time the wait for the transfer goes without serving events.
  std::chrono::milliseconds serve_interval{20};
  // The moment whose UTC hour fills a link's hour placeholders.
  std::function<std::chrono::system_clock::time_point()> now =
      std::chrono::system_clock::now;
  RandomSource* random = nullptr;  // the load's draws; seeded from the clock
};

struct DownloadResult {
  bool ok = false;
  std::string reason;           // why it failed
  bool start_tracking = false;  // the load asks for the tracking timer
};

DownloadResult GetMetar(std::string_view link, DownloadState& download,
                        LoadState& load, const DownloadEnvironment& env);

// The fetch of GetMetar alone, into tolm.txt of the program's folder: on a
// worker thread, serving events every `serve_interval` until it ends.
FetchResult FetchMetarFile(std::string_view address,
                           const DownloadEnvironment& env);

}  // namespace vantrel
