#include "download/get_metar.h"

#include <exception>
#include <future>

#include "download/link_list.h"

namespace vantrel {

namespace {

constexpr const char* kMetarFileName = "tolm.txt";

class FetchingFlag {
 public:
  explicit FetchingFlag(bool& fetching) : fetching_(fetching) {
    fetching_ = true;
  }
  ~FetchingFlag() { fetching_ = false; }
  FetchingFlag(const FetchingFlag&) = delete;
  FetchingFlag& operator=(const FetchingFlag&) = delete;

 private:
  bool& fetching_;
};

std::string LoadFailure(const LoadResult& result) {
  switch (result.outcome) {
    case LoadOutcome::kNoWeather:
      return "the downloaded file holds no weather report";
    case LoadOutcome::kRefused:
      return "another load was still running";
    default:
      return result.error.empty() ? "the downloaded file could not be loaded"
                                  : result.error;
  }
}

DownloadResult Failed(Frontend& frontend, std::string reason) {
  frontend.ShowStatus(kDownloadErrorText);
  return {false, std::move(reason), false};
}

}  // namespace

FetchResult FetchMetarFile(std::string_view address,
                           const DownloadEnvironment& env) {
  std::future<FetchResult> transfer = std::async(
      std::launch::async,
      [url = std::string(address),
       destination = env.program_folder / kMetarFileName,
       options = env.fetch] { return FetchToFile(url, destination, options); });
  while (transfer.wait_for(env.serve_interval) != std::future_status::ready) {
    env.frontend.ServePendingEvents();
  }
  return transfer.get();
}

DownloadResult GetMetar(std::string_view link, DownloadState& download,
                        LoadState& load, const DownloadEnvironment& env) {
  // A tick or a click served while a download waits must not start another.
  if (download.fetching) return {false, "a download is already running", false};
  const FetchingFlag fetching(download.fetching);
  env.frontend.ShowStatus(kDownloadingText);
  const FetchResult fetched = FetchMetarFile(ExpandLink(link, env.now()), env);
  if (!fetched.ok) return Failed(env.frontend, fetched.reason);

  load.FromDownload = true;
  load.UseLastWeather = false;
  const LoadResult loaded = LoadWeatherFile(
      load, LoadEnvironment{env.program_folder, env.frontend, env.random});
  if (loaded.outcome != LoadOutcome::kCompleted) {
    return Failed(env.frontend, LoadFailure(loaded));
  }
  try {
    if (env.UpdateClosestStation) env.UpdateClosestStation();
  } catch (const std::exception& error) {
    DownloadResult result = Failed(env.frontend, error.what());
    result.start_tracking = loaded.start_tracking;
    return result;
  }
  return {true, {}, loaded.start_tracking};
}

}  // namespace vantrel
