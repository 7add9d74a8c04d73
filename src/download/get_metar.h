// One download: the selected link fetched, loaded without a question, put in
// place as tolm.txt in the program's folder, then one step of the station
// tracking.
//
// The document is fetched into a part file beside tolm.txt and loaded from
// there; it takes tolm.txt's place only once the weather loaded from it has
// been committed, so tolm.txt and the stored weather change together or not
// at all. The folder's lock (core/folder_lock.h) is held from before the
// fetch until the document is in place: a download or load of the same
// folder that starts meanwhile, in this program or another, is refused at
// once, and so is this one when another runs. Part files left by a crash are
// removed under the same lock before the fetch.
//
// Everything runs on the calling thread and GetMetar returns when the whole
// download is done: the desktop program calls it on its worker thread, so the
// window never waits for it. The environment's cancel token stops the
// transfer at once and the load at its next progress point. Any failure ends
// it with "Error Downloading METAR File" on the status line; the reason is
// returned for the window to keep where the user can find it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/cancel_token.h"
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
  // The limits of the transfer and its cancel token.
  FetchOptions fetch;
  // The moment whose UTC hour fills a link's hour placeholders.
  std::function<std::chrono::system_clock::time_point()> now =
      std::chrono::system_clock::now;
  RandomSource* random = nullptr;  // the load's draws; seeded from the clock
  // Set from another thread to stop the download; the load stops at its next
  // progress point and rolls back.
  const CancelToken* cancel = nullptr;
};

enum class DownloadOutcome {
  kCompleted,  // fetched, loaded, in place as tolm.txt, tracked
  kBusy,       // another download or load of the folder runs; nothing done
  kCancelled,  // stopped through the cancel token; nothing changed
  kFailed,     // the fetch, the document, the load or the tracking failed
};

struct DownloadResult {
  bool ok = false;
  std::string reason;           // why it failed
  bool start_tracking = false;  // the load asks for the tracking timer
  DownloadOutcome outcome = DownloadOutcome::kFailed;
  // What was left out of a document that was loaded (see FetchResult).
  std::string note;
};

// `download` is the schedule's state; the download itself leaves it alone.
DownloadResult GetMetar(std::string_view link, DownloadState& download,
                        LoadState& load, const DownloadEnvironment& env);

// The fetch of GetMetar alone, into a part file beside tolm.txt of the
// program's folder.
FetchResult FetchMetarFile(std::string_view address,
                           const DownloadEnvironment& env);

}  // namespace vantrel
