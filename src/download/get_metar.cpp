#include "download/get_metar.h"

#include <optional>

#include "download/link_list.h"
#include "download/part_file.h"

namespace vantrel {

namespace {

constexpr const char* kMetarFileName = kDownloadedFileName;

std::string LoadFailure(const LoadResult& result) {
  switch (result.outcome) {
    case LoadOutcome::kNoWeather:
      return "the downloaded file holds no weather report";
    case LoadOutcome::kCancelled:
      return "the download was stopped";
    default:
      return result.error.empty() ? "the downloaded file could not be loaded"
                                  : result.error;
  }
}

DownloadResult Failed(Frontend& frontend, std::string reason,
                      std::string note = {}) {
  frontend.ShowStatus(kDownloadErrorText);
  DownloadResult result;
  result.reason = std::move(reason);
  result.note = std::move(note);
  return result;
}

DownloadResult Refused(DownloadOutcome outcome, std::string reason) {
  DownloadResult result;
  result.outcome = outcome;
  result.reason = std::move(reason);
  return result;
}

}  // namespace

Result<FetchedFile> FetchMetarFile(std::string_view address,
                                   const DownloadEnvironment& env) {
  FetchOptions options = env.fetch;
  if (options.cancel == nullptr) options.cancel = env.cancel;
  return FetchToFile(address, env.program_folder / kMetarFileName, options);
}

Result<FetchedDocument> FetchForLoad(std::string_view link,
                                     const DownloadEnvironment& env) {
  Result<FolderLock> lock = FolderLock::TryTake(env.program_folder);
  if (!lock.ok()) {
    if (lock.kind() != ErrorKind::kBusy) {
      env.frontend.ShowStatus(kDownloadErrorText);
    }
    return Error(lock.error(), lock.kind());
  }
  RemoveLeftPartFiles(lock.value());
  env.frontend.ShowStatus(kDownloadingText);
  Result<FetchedFile> fetched =
      FetchMetarFile(ExpandLink(link, env.now()), env);
  if (!fetched.ok()) {
    env.frontend.ShowStatus(kDownloadErrorText);
    return Error(fetched.error(), fetched.kind());
  }
  return FetchedDocument{std::move(lock).value(), std::move(fetched).value()};
}

// Put in place of tolm.txt when the load replaced the weather, even when a
// later step of the load failed: the table and the file then hold the same
// document.
DownloadResult LoadFetched(FetchedDocument document, LoadState& load,
                           const DownloadEnvironment& env) {
  FetchedFile& fetched = document.fetched;
  LoadEnvironment load_env{env.program_folder, env.frontend, env.random,
                           env.cancel};
  load_env.downloaded_file = fetched.document.path();
  load_env.folder_lock = &document.lock;
  const LoadResult loaded =
      LoadWeatherFile(LoadCommand::Downloaded(), load, load_env);
  std::string install_failure;
  if (loaded.weather_replaced) {
    if (const Result<void> installed = fetched.document.Install();
        !installed.ok()) {
      install_failure =
          "the weather was loaded, but tolm.txt was not replaced: " +
          installed.error();
    }
  }
  if (loaded.outcome != LoadOutcome::kCompleted) {
    return Failed(env.frontend, LoadFailure(loaded), fetched.note);
  }
  if (!install_failure.empty()) {
    DownloadResult result = Failed(env.frontend, install_failure, fetched.note);
    result.start_tracking = loaded.start_tracking;
    return result;
  }
  DownloadResult result;
  result.ok = true;
  result.outcome = DownloadOutcome::kCompleted;
  result.start_tracking = loaded.start_tracking;
  result.note = std::move(fetched.note);
  return result;
}

DownloadResult DownloadMetarFile(std::string_view link, LoadState& load,
                                 const DownloadEnvironment& env) {
  Result<FetchedDocument> fetched = FetchForLoad(link, env);
  if (!fetched.ok()) {
    switch (fetched.kind()) {
      case ErrorKind::kBusy:
        return Refused(DownloadOutcome::kBusy, fetched.error());
      case ErrorKind::kCancelled:
        return Refused(DownloadOutcome::kCancelled, fetched.error());
      default:
        return Refused(DownloadOutcome::kFailed, fetched.error());
    }
  }
  return LoadFetched(std::move(fetched).value(), load, env);
}

}  // namespace vantrel
