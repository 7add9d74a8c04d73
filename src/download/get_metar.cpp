/*
 * Fetches a weather document over the network into a part file, loads it, and has it installed
 * under its final name only as the load is about to commit. DownloadMetarFile runs the steps in
 * order: FetchForLoad, LoadFetchedDocument, then FinishDownload, which also has to run when the
 * load failed because it sets the closing status text. The FetchedDocument passed between them
 * carries the folder's lock with the file, so the folder stays locked across the steps. Failures
 * travel as an Error whose kind tells a stopped or busy download from a broken one.
 */
#include "download/get_metar.h"

#include <chrono>
#include <optional>

#include "download/link_list.h"
#include "download/part_file.h"

namespace vantrel {

namespace {

constexpr const char* kMetarFileName = kDownloadedFileName;

std::string LoadFailure(const Result<LoadedWeather>& result) {
  switch (result.kind()) {
    case ErrorKind::kNotFound:
      return "the downloaded file holds no weather report of a known "
             "station; the weather stays as it was";
    case ErrorKind::kCancelled:
      return "the download was stopped";
    // Only these remaining kinds pass on the load's own detail; the two above replace it with
    // fixed wording.
    default:
      return result.detail().empty() ? "the downloaded file could not be loaded"
                                     : result.detail();
  }
}

// A download's failure is kNotFound when its file held no weather,
// kCancelled when it was stopped, and kFailed for the rest.
ErrorKind KindOf(ErrorKind load) {
  // Narrows the load's kinds for the caller: a kBusy from the load, for example, comes out as
  // kFailed.
  return load == ErrorKind::kNotFound || load == ErrorKind::kCancelled
             ? load
             : ErrorKind::kFailed;
}

// Why a download failed, and what was left out of the document it loaded.
Error Failed(Frontend& frontend, std::string reason, const std::string& note,
             ErrorKind kind) {
  // The kind picks the status text, so a stopped load must arrive here still as kCancelled.
  frontend.ShowStatus(kind == ErrorKind::kCancelled ? kDownloadStoppedText
                                                    : kDownloadErrorText);
  if (!note.empty()) reason += "; " + note;
  return Error(std::move(reason), kind);
}

}  // namespace

Result<FetchedFile> FetchMetarFile(std::string_view address,
                                   const DownloadEnvironment& env,
                                   const FolderLock* held) {
  FetchOptions options = env.fetch;
  // A token already set in the fetch options wins for the transfer; the load uses env.cancel in
  // either case.
  if (options.cancel == nullptr) options.cancel = env.cancel;
  options.folder_lock = held;
  return FetchToFile(address, env.program_folder / kMetarFileName, options);
}

Result<FetchedDocument> FetchForLoad(std::string_view link,
                                     const DownloadEnvironment& env) {
  Result<FolderLock> lock = FolderLock::TryTake(env.program_folder);
  if (!lock.ok()) {
    // When another holder has the folder, the status line is left untouched; the caller learns of
    // it from the kBusy kind alone.
    if (lock.kind() != ErrorKind::kBusy) {
      env.frontend.ShowStatus(kDownloadErrorText);
    }
    return Error(lock.error(), lock.kind());
  }
  // Must come after the lock is taken: without it, a part file found here could belong to a
  // download still running.
  RemoveLeftPartFiles(lock.value());
  env.frontend.ShowStatus(kDownloadingText);
  Result<FetchedFile> fetched =
      FetchMetarFile(ExpandLink(link, env.now()), env, &lock.value());
  if (!fetched.ok()) {
    env.frontend.ShowStatus(fetched.kind() == ErrorKind::kCancelled
                                ? kDownloadStoppedText
                                : kDownloadErrorText);
    return Error(fetched.error(), fetched.kind());
  }
  // Moving the lock out of this scope keeps it held after the return; otherwise the folder would
  // be free before the load.
  return FetchedDocument{std::move(lock).value(), std::move(fetched).value()};
}

Result<LoadedWeather> LoadFetchedDocument(FetchedDocument& document,
                                          LoadState& load,
                                          const DownloadEnvironment& env) {
  LoadEnvironment load_env{env.program_folder, env.frontend, env.random,
                           env.cancel};
  load_env.downloaded_file = document.fetched.document.path();
  // The load environment points into `document`, as does the reference captured below, so the
  // document must outlive the load call.
  load_env.folder_lock = &document.lock;
  PartFile& part = document.fetched.document;
  load_env.before_commit = [&part]() -> Result<void> {
    // An error returned here makes the load roll back, so the stored weather and the file change
    // together.
    if (Result<void> installed = part.Install(); !installed.ok()) {
      return Error("tolm.txt could not be replaced (" + installed.error() +
                   ")");
    }
    return {};
  };
  // The fetch's clock also places the document's report times in a month.
  load_env.clock = [&env] {
    return std::chrono::system_clock::to_time_t(env.now());
  };
  return LoadWeatherFile(LoadCommand::Downloaded(), load, load_env);
}

// Takes the document by value, so the lock ends with this call, once the outcome is settled.
Result<DownloadedWeather> FinishDownload(FetchedDocument document,
                                         const Result<LoadedWeather>& loaded,
                                         Frontend& frontend) {
  FetchedFile& fetched = document.fetched;
  if (!loaded.ok()) {
    return Failed(frontend, LoadFailure(loaded), fetched.note,
                  KindOf(loaded.kind()));
  }
  // A download that changed nothing says so after the tracking step has
  // put its own text on the status line.
  const std::string& unchanged = loaded.value().note;
  // With one note or none, plain joining suffices, as the missing one adds nothing; "; " is put in
  // only between two, as in "A; B".
  return DownloadedWeather{fetched.note.empty() || unchanged.empty()
                               ? fetched.note + unchanged
                               : fetched.note + "; " + unchanged};
}

Result<DownloadedWeather> DownloadMetarFile(std::string_view link,
                                            LoadState& load,
                                            const DownloadEnvironment& env) {
  Result<FetchedDocument> fetched = FetchForLoad(link, env);
  // FetchForLoad has already dealt with the status line, so the error is only passed on.
  if (!fetched.ok()) return Error(fetched.error(), fetched.kind());
  const Result<LoadedWeather> loaded =
      LoadFetchedDocument(fetched.value(), load, env);
  // The document is moved only now because the load above worked on it by reference.
  return FinishDownload(std::move(fetched).value(), loaded, env.frontend);
}

}  // namespace vantrel
