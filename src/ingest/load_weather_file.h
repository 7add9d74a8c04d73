// The load: a METAR file (or the weather already stored) in, a complete
// Weather table and a fresh station list out.
//
// The three commands that start a load (the file button, "Use Last Weather"
// and the download) each hand LoadWeatherFile a LoadCommand, a value made for
// that call. A picked file replaces the stored weather; a download merges its
// reports into it (ingest/merge_weather.h). The result tells them whether the
// load completed (and the station tracking timer goes on) and, when it ended
// early, how and why.
// The user hears of the load itself only through the Frontend. The whole load
// runs in one transaction, so a load that is cut off leaves the previous
// weather whole; one asked to stop through its CancelToken stops at its next
// progress point (Frontend::ProgressPoint, between rows) and rolls back. One
// load or download of a program folder runs at a time, across processes
// (core/folder_lock.h): a load started while another holds the folder is
// refused.
//
// The weather file is only ever read. "Use Last Weather" only reads the
// database, so it works in a program folder that cannot be written; a load of
// a file needs to write there, and says so before it asks anything.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "core/cancel_token.h"
#include "core/folder_lock.h"
#include "core/frontend.h"
#include "core/random.h"
#include "core/result.h"
#include "weatherdb/station_list.h"

namespace vantrel {

// Which load a command asks for.
enum class LoadKind {
  kWeatherFileName,  // the file the user chose, after a question
  kUseLastWeather,   // the stored rows kept, the station list rebuilt only
  kFromDownload,     // the downloaded tolm.txt, asking nothing
};

// What one command tells its load.
struct LoadCommand {
  LoadKind kind = LoadKind::kWeatherFileName;
  std::filesystem::path WeatherFileName;  // the chosen file

  bool FromDownload() const { return kind == LoadKind::kFromDownload; }
  bool UseLastWeather() const { return kind == LoadKind::kUseLastWeather; }

  static LoadCommand ChosenFile(std::filesystem::path file) {
    return {LoadKind::kWeatherFileName, std::move(file)};
  }
  static LoadCommand LastWeather() { return {LoadKind::kUseLastWeather, {}}; }
  static LoadCommand Downloaded() { return {LoadKind::kFromDownload, {}}; }
};

// What stays from one load to the next.
struct LoadState {
  StationList station_list;  // the stations of the last completed load
};

// What a completed load hands back: the weather is in place and the station
// list rebuilt, and the caller switches on the station tracking timer.
//
// A load that ended without new weather fails; its kind says how it ended:
//   kDeclined    the user answered No; nothing changed, nothing to show
//   kCancelled   asked to stop before it committed; nothing changed
//   kBusy        another load or download of the folder runs; nothing done
//   kNotFound    no report of a known station in the file, or no stored
//                weather to reuse
//   kInputOutput the old rows could not be deleted (the user was told)
//   kFailed      the load could not start (the weather file cannot be read,
//                the database is missing, damaged, busy, full or cannot be
//                written), or the database failed in it
// Its reason says why in words for the status line (empty for kDeclined, a
// No being its own answer, and kCancelled); its detail, for kBusy,
// kInputOutput and kFailed, says what failed in the system's words, with
// what was tried (a path, the database's message), for a tool tip or the
// console.
struct LoadedWeather {
  // kNoNewerReports for a download that brought no report newer than the
  // stored ones and so changed nothing; empty otherwise.
  std::string note{};
};

inline constexpr const char* kNoNewerReports = "no newer reports";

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
  // Runs once the new weather is stored, before it is committed; when it
  // fails, the load rolls back and its reason says why. A download puts its
  // document in place of tolm.txt here, so that the two change together.
  std::function<Result<void>()> before_commit{};
  // The time of the load, which puts each report's day and hour in a month;
  // the system clock when none is given.
  std::function<std::time_t()> clock{};
};

Result<LoadedWeather> LoadWeatherFile(const LoadCommand& command,
                                      LoadState& state,
                                      const LoadEnvironment& env);

// The file a load reads when no downloaded file is given: tolm.txt in the
// program's folder for a download, the chosen file otherwise.
std::filesystem::path WeatherFilePath(const LoadCommand& command,
                                      const std::filesystem::path& folder);

}  // namespace vantrel
