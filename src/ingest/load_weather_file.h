// The load: a METAR file (or the weather already stored) in, a complete
// Weather table and a fresh station list out.
//
// The three commands that start a load (the file button, "Use Last Weather"
// and the download) fill a LoadState and call LoadWeatherFile; its result
// tells them whether to switch on the station tracking timer. The user hears
// of the load only through the Frontend. The whole load runs in one
// transaction, so a load that is cut off leaves the previous weather whole;
// one asked to stop through its CancelToken stops at its next progress point
// (where it shows a count or lets events run) and rolls back. One load or
// download of a program folder runs at a time, across processes
// (core/folder_lock.h): a load started while another holds the folder is
// refused.
#pragma once

#include <filesystem>
#include <string>

#include "core/cancel_token.h"
#include "core/folder_lock.h"
#include "core/frontend.h"
#include "core/random.h"
#include "weatherdb/station_list.h"

namespace vantrel {

// What the commands tell a load, and what stays from one load to the next.
struct LoadState {
  bool FromDownload = false;    // load the downloaded tolm.txt, asking nothing
  bool UseLastWeather = false;  // keep the stored rows, rebuild the list only
  std::filesystem::path WeatherFileName;  // the chosen file
  StationList station_list;  // the stations of the last completed load
};

enum class LoadOutcome {
  kCompleted,  // the weather is in place and the station list rebuilt
  kDeclined,   // the user answered No; nothing changed
  kCancelled,  // asked to stop before it committed; nothing changed
  kRefused,    // another load or download of the folder runs; nothing done
  kNoWeather,  // no report in the file, or no stored weather to reuse
  kFileError,  // the file could not be read or the old rows not deleted
  kFailed,     // the line-end repair or the database failed
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::kFailed;
  bool start_tracking = false;  // switch on the 30-second tracking timer
  std::string error;  // what failed, for kRefused, kFileError and kFailed
  // The Weather table was emptied and refilled from the file, whatever came
  // after (a download then puts its document in place of tolm.txt).
  bool weather_replaced = false;
};

struct LoadEnvironment {
  std::filesystem::path program_folder;
  Frontend& frontend;
  // The draws of the load; a load seeds its own from the clock when none is
  // given.
  RandomSource* random = nullptr;
  // Set from another thread to stop the load (the program is ending). Once
  // the new weather is committed the load no longer looks: the station list
  // is always rebuilt to match it.
  const CancelToken* cancel = nullptr;
  // The file a download load reads in place of tolm.txt: the fetched
  // document, which waits beside tolm.txt until the load has committed.
  // Empty: tolm.txt itself.
  std::filesystem::path downloaded_file{};
  // The folder's lock, when the caller holds it already (a download holds
  // it from before its fetch to after its document is in place); otherwise
  // the load takes it itself.
  const FolderLock* folder_lock = nullptr;
};

LoadResult LoadWeatherFile(LoadState& state, const LoadEnvironment& env);

// The file a load reads when no downloaded file is given: tolm.txt in the
// program's folder for a download, the chosen file otherwise.
std::filesystem::path WeatherFilePath(const LoadState& state,
                                      const std::filesystem::path& folder);

}  // namespace vantrel
