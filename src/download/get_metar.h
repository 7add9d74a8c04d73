// One download: the selected link fetched, loaded without a question and put
// in place as tolm.txt in the program's folder.
//
// A download has two halves. FetchForLoad takes the folder's lock
// (core/folder_lock.h), removes the part files a crash left, and fetches the
// document into a part file beside tolm.txt; it only waits on the network,
// so the desktop program runs it beside its worker. LoadFetchedDocument loads
// the document from there, on the thread that owns the station list, and
// puts it in place of tolm.txt once the weather loaded from it is stored and
// before the load commits, so tolm.txt and the stored weather change
// together or not at all: a document without a report of a known station,
// or one that cannot take tolm.txt's place, changes neither. FinishDownload
// says how it ended. The lock is held from before the fetch until the
// document is in place: a download or load of the same folder that starts
// meanwhile, in this program or another, is refused at once, and so is this
// one when another runs.
//
// The environment's cancel token stops the transfer at once and the load at
// its next progress point, with "METAR Download Stopped" on the status line.
// Any failure ends the download with "Error Downloading METAR File" there;
// the reason is returned for the caller to keep where the user can find it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/cancel_token.h"
#include "core/folder_lock.h"
#include "core/frontend.h"
#include "core/result.h"
#include "download/http_fetch.h"
#include "ingest/load_weather_file.h"

namespace vantrel {

inline constexpr const char* kDownloadingText = "Downloading METAR File";
inline constexpr const char* kDownloadErrorText =
    "Error Downloading METAR File";
// A download the user stopped ("Deactivate", Exit) failed at nothing.
inline constexpr const char* kDownloadStoppedText = "METAR Download Stopped";

struct DownloadEnvironment {
  DownloadEnvironment(std::filesystem::path folder, Frontend& shown_on)
      : program_folder(std::move(folder)), frontend(shown_on) {}

  std::filesystem::path program_folder;
  Frontend& frontend;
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

// A download that went through.
struct DownloadedWeather {
  // What was left out of the document (see FetchedFile), and kNoNewerReports
  // for one that brought nothing newer and changed nothing; empty when
  // neither.
  std::string note;
};

// A fetched document waiting in its part file beside tolm.txt, and the
// folder's lock, held until the document is in place or let go.
struct FetchedDocument {
  FolderLock lock;
  FetchedFile fetched;
};

// The first half. Fails as kBusy when another load or download holds the
// folder (nothing shown then), as kCancelled when stopped, and otherwise
// with why the document could not be had; the status line says so but for
// kBusy.
Result<FetchedDocument> FetchForLoad(std::string_view link,
                                     const DownloadEnvironment& env);

// The second half, on the thread that owns `load`: the document loaded into
// the weather and `load`'s station list, without a question, and put in
// place of tolm.txt just before the load commits; when it cannot be, the
// load rolls back.
Result<LoadedWeather> LoadFetchedDocument(FetchedDocument& document,
                                          LoadState& load,
                                          const DownloadEnvironment& env);

// What follows the load. Fails, with "Error Downloading METAR File" on the
// status line ("METAR Download Stopped" when it was stopped), when the load
// did not complete; the reason then ends with what was left out of the
// document.
Result<DownloadedWeather> FinishDownload(FetchedDocument document,
                                         const Result<LoadedWeather>& loaded,
                                         Frontend& frontend);

// The whole download on the calling thread. Fails as FetchForLoad and
// FinishDownload do.
Result<DownloadedWeather> DownloadMetarFile(std::string_view link,
                                            LoadState& load,
                                            const DownloadEnvironment& env);

// The fetch alone, into a part file beside tolm.txt of the program's folder,
// recorded in `held`, the folder's lock, when given.
Result<FetchedFile> FetchMetarFile(std::string_view address,
                                   const DownloadEnvironment& env,
                                   const FolderLock* held = nullptr);

}  // namespace vantrel
