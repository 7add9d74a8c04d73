#include "download/get_metar.h"

#include <exception>

#include "download/link_list.h"

namespace vantrel {

namespace {

constexpr const char* kMetarFileName = "tolm.txt";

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

DownloadResult Failed(Frontend& frontend, std::string reason) {
  frontend.ShowStatus(kDownloadErrorText);
  return {false, std::move(reason), false};
}

}  // namespace

FetchResult FetchMetarFile(std::string_view address,
                           const DownloadEnvironment& env) {
  return FetchToFile(address, env.program_folder / kMetarFileName, env.fetch);
}

DownloadResult GetMetar(std::string_view link, DownloadState& /*download*/,
                        LoadState& load, const DownloadEnvironment& env) {
  env.frontend.ShowStatus(kDownloadingText);
  const FetchResult fetched = FetchMetarFile(ExpandLink(link, env.now()), env);
  if (!fetched.ok) return Failed(env.frontend, fetched.reason);

  load.FromDownload = true;
  load.UseLastWeather = false;
  const LoadResult loaded =
      LoadWeatherFile(load, LoadEnvironment{env.program_folder, env.frontend,
                                            env.random, env.cancel});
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
