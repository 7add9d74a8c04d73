#include "ingest/load_weather_file.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "core/text_lines.h"
#include "ingest/decode_report.h"
#include "ingest/derive_weather_layers.h"
#include "ingest/fix_line_endings.h"
#include "ingest/load_counts.h"
#include "ingest/store_weather_row.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramTitle = "Vantrel";
constexpr const char* kProceedTitle = "Proceed?";
constexpr const char* kReuseQuestion =
    "Are you sure you want to use the last weather loaded?";
constexpr const char* kModifyQuestion =
    "Are you sure you want to modify the Weather Database?";
constexpr const char* kNoWeatherText =
    "No weather has been loaded. You must select a METAR text file downloaded "
    "from the internet and choose Update Weather or load a flight plan that "
    "contains custom weather. Also confirm that your text file contains "
    "weather reports.";
constexpr const char* kFolderBusyText =
    "Another load or download of this program folder is running; the new "
    "load was not started.";
constexpr const char* kDownloadFileName = "tolm.txt";

// Enough page cache that a load of a few thousand stations never spills to
// the file before it commits: a spill would lock out the readers of other
// programs (vantrelctl closest, brief) while the load runs.
constexpr const char* kLoadCacheSize = "PRAGMA cache_size = -16384";
// With a write-ahead log those readers see the previous weather without
// waiting for the load's transaction, however much of it has spilled to the
// file. The mode is kept in the file, so it is set once.
constexpr const char* kReadersNeverWait = "PRAGMA journal_mode = WAL";

// Thrown where a cancelled load stops. It is not a std::exception, so that
// no handler meant for a failing step takes it for one and goes on.
struct LoadCancelled {};

// The frontend the load's passes report to: every point where they let
// events run is also where a cancelled load stops.
class CancelPoints final : public Frontend {
 public:
  CancelPoints(Frontend& frontend, const CancelToken* cancel)
      : frontend_(frontend), cancel_(cancel) {}

  void ShowStatus(std::string_view text) override {
    frontend_.ShowStatus(text);
  }
  bool AskYesNo(std::string_view title, std::string_view text) override {
    return frontend_.AskYesNo(title, text);
  }
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override {
    frontend_.Tell(title, text, icon);
  }
  void ServePendingEvents() override {
    StopIfCancelled();
    frontend_.ServePendingEvents();
  }

  void StopIfCancelled() const {
    if (cancel_ != nullptr && cancel_->Cancelled()) throw LoadCancelled{};
  }

 private:
  Frontend& frontend_;
  const CancelToken* cancel_;
};

// One transaction for the whole load: unless it commits, the previous
// weather stays as it was.
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db) {
    db_.Execute("BEGIN IMMEDIATE");
  }
  ~Transaction() {
    if (open_) {
      try {
        db_.Execute("ROLLBACK");
      } catch (const DbError&) {
        // Already rolled back by the failure that brought us here.
      }
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit() {
    db_.Execute("COMMIT");
    open_ = false;
  }

 private:
  Database& db_;
  bool open_ = true;
};

struct Load {
  LoadState& state;
  Frontend& frontend;
  Database& db;
  RandomSource& random;
  bool& weather_replaced;
  LoadCounts counts;
};

LoadResult FileError(Load& load, const fs::path& file,
                     const std::string& description) {
  if (!load.state.FromDownload) {
    load.frontend.Tell("Weather File " + file.string() + "  -- ERROR",
                       description, MessageIcon::kWarning);
  }
  return {LoadOutcome::kFileError, false, description};
}

LoadResult NoWeather(Load& load) {
  if (!load.state.FromDownload) {
    load.frontend.Tell(kProgramTitle, kNoWeatherText,
                       MessageIcon::kInformation);
  }
  return {LoadOutcome::kNoWeather, false, {}};
}

void StoreReports(Load& load, std::string_view text) {
  WeatherRowWriter writer(load.db);
  LineReader lines(text, LineEnds::kCrOrCrLf);
  while (const std::optional<std::string_view> line = lines.Next()) {
    if (std::optional<WeatherRow> row = DecodeReport(*line, load.random)) {
      StoreWeatherRow(writer, *std::move(row), load.counts, load.frontend);
    }
    // A long run of lines that add no row (repeated reports, stations not
    // in the database) must not freeze the window until the next hundredth
    // row; the window decides how often it really serves.
    load.frontend.ServePendingEvents();
  }
  writer.Write();
}

// Empties Weather and fills it from the file: the first pass stores every
// report, the second derives the layers of every row. A file the user
// confirmed commits even when it gave no report, leaving an empty table; a
// downloaded one without a report (a web site's error page) rolls back, so
// an unreachable site never costs the pilot the weather already loaded.
std::optional<LoadResult> ReplaceWeather(Load& load, const fs::path& file,
                                         std::string_view text) {
  std::optional<Transaction> transaction;
  try {
    transaction.emplace(load.db);
    load.db.Execute("DELETE FROM Weather");
  } catch (const DbError& error) {
    return FileError(load, file, error.what());
  }
  StoreReports(load, text);
  const bool any_row =
      DeriveWeatherLayers(load.db, load.random, load.counts, load.frontend);
  if (!any_row && load.state.FromDownload) return NoWeather(load);
  transaction->Commit();
  load.weather_replaced = true;
  if (!any_row) return NoWeather(load);
  return std::nullopt;
}

bool SelectStationsIsEmpty(Database& db) {
  Statement any = db.Prepare("SELECT 1 FROM SelectStations LIMIT 1");
  return !any.Step();
}

LoadResult RunLoad(LoadState& state, const LoadEnvironment& env,
                   bool& weather_replaced) {
  const fs::path file = state.FromDownload && !env.downloaded_file.empty()
                            ? env.downloaded_file
                            : WeatherFilePath(state, env.program_folder);
  // Read once, here: the file may be left unconverted (it cannot be
  // rewritten), and the load reads the converted text all the same.
  std::string text;
  if (!state.UseLastWeather) text = FixLineEndings(file);
  Database db(env.program_folder / kDatabaseFileName);
  db.Execute(kLoadCacheSize);
  db.Execute(kReadersNeverWait);
  std::optional<SeededRandom> own_random;
  RandomSource& random =
      env.random ? *env.random : own_random.emplace(SeededRandom::FromClock());
  CancelPoints points(env.frontend, env.cancel);
  Load load{state, points, db, random, weather_replaced, {}};

  if (!state.FromDownload &&
      !env.frontend.AskYesNo(kProceedTitle, state.UseLastWeather
                                                ? kReuseQuestion
                                                : kModifyQuestion)) {
    return {LoadOutcome::kDeclined, false, {}};
  }
  points.StopIfCancelled();
  if (!state.UseLastWeather) {
    if (std::optional<LoadResult> early = ReplaceWeather(load, file, text)) {
      return *std::move(early);
    }
  }
  if (SelectStationsIsEmpty(db)) return NoWeather(load);
  // Built aside and put in place whole, so that a list cut short leaves the
  // previous one. Only "Use Last Weather", which changed nothing, may still
  // stop here; new weather, once committed, always gets its list.
  state.station_list = BuildStationList(
      db, state.UseLastWeather ? static_cast<Frontend&>(points) : env.frontend);
  if (load.counts.ProcessedCount > 0) {
    env.frontend.ShowStatus("Done Processing " +
                            std::to_string(load.counts.ProcessedCount) +
                            " stations.");
  }
  return {LoadOutcome::kCompleted, true, {}};
}

}  // namespace

fs::path WeatherFilePath(const LoadState& state, const fs::path& folder) {
  return state.FromDownload ? folder / kDownloadFileName
                            : state.WeatherFileName;
}

LoadResult LoadWeatherFile(LoadState& state, const LoadEnvironment& env) {
  if (env.cancel != nullptr && env.cancel->Cancelled()) {
    return {LoadOutcome::kCancelled, false, {}};
  }
  FolderLockRefusal refusal;
  const std::optional<FolderLock> own_lock =
      env.folder_lock != nullptr
          ? std::nullopt
          : FolderLock::TryTake(env.program_folder, &refusal);
  if (env.folder_lock == nullptr && !own_lock) {
    if (!refusal.busy) return {LoadOutcome::kFailed, false, refusal.reason};
    env.frontend.ShowStatus(kFolderBusyText);
    return {LoadOutcome::kRefused, false, refusal.reason};
  }
  env.frontend.ServePendingEvents();
  bool weather_replaced = false;
  LoadResult result;
  try {
    result = RunLoad(state, env, weather_replaced);
  } catch (const LoadCancelled&) {
    result = {LoadOutcome::kCancelled, false, {}};
  } catch (const std::exception& error) {
    // A failure before the commit leaves the previous weather whole; after
    // it, the previous station list stays until a load completes.
    result = {LoadOutcome::kFailed, false, error.what()};
  }
  result.weather_replaced = weather_replaced;
  return result;
}

}  // namespace vantrel
