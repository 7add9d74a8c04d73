#include "ingest/load_weather_file.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "core/text_lines.h"
#include "ingest/decode_report.h"
#include "ingest/derive_weather_layers.h"
#include "ingest/load_counts.h"
#include "ingest/merge_weather.h"
#include "ingest/store_weather_row.h"
#include "ingest/weather_file_text.h"
#include "weatherdb/database_problem.h"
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
constexpr const char* kNoReportsReason =
    "No weather was loaded: the file holds no weather report of a known "
    "station; the weather stays as it was.";
constexpr const char* kNothingStoredReason =
    "No weather is stored yet: load a METAR file first.";
constexpr const char* kDownloadFileName = "tolm.txt";

// Enough page cache that a load of a few thousand stations never spills to
// the file before it commits: until the commit, a reader on another
// connection (vantrelctl closest, brief) reads the previous weather beside
// the load's open transaction; a spill would make it wait.
constexpr const char* kLoadCacheSize = "PRAGMA cache_size = -16384";

// Thrown where a cancelled load stops. It is not a std::exception, so that
// no handler meant for a failing step takes it for one and goes on.
struct LoadCancelled {};

// The frontend the load's passes report to: every progress point is also
// where a cancelled load stops.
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
  void ProgressPoint() override {
    StopIfCancelled();
    frontend_.ProgressPoint();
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
  const LoadCommand& command;
  Frontend& frontend;
  const fs::path& database;
  Database& db;
  RandomSource& random;
  std::time_t load_time;
  LoadCounts counts;
  bool no_newer_reports = false;
};

Error Failed(const DatabaseProblem& problem) {
  return Error(problem.reason, ErrorKind::kFailed, problem.detail);
}

Error CannotReadFile(const fs::path& file, const std::string& why) {
  return Error("Cannot read the weather file " + file.filename().string() +
                   ": " + why + ".",
               ErrorKind::kFailed, "cannot read " + file.string() + ": " + why);
}

Error FileError(Load& load, const fs::path& file, const DbError& error) {
  if (!load.command.FromDownload()) {
    load.frontend.Tell("Weather File " + file.string() + "  -- ERROR",
                       error.what(), MessageIcon::kWarning);
  }
  return Error(
      ExplainDatabaseError(load.database, error, DatabaseUse::kWrite).reason,
      ErrorKind::kInputOutput, error.what());
}

Error NoWeather(Load& load) {
  if (!load.command.FromDownload()) {
    load.frontend.Tell(kProgramTitle, kNoWeatherText,
                       MessageIcon::kInformation);
  }
  return Error(
      load.command.UseLastWeather() ? kNothingStoredReason : kNoReportsReason,
      ErrorKind::kNotFound);
}

void KeepReports(Load& load, std::string_view text, WeatherRowWriter& writer) {
  LineReader lines(text, LineEnds::kAnyNewline);
  while (const std::optional<std::string_view> line = lines.Next()) {
    if (std::optional<WeatherRow> row =
            DecodeReport(*line, load.random, load.load_time)) {
      StoreWeatherRow(writer, *std::move(row), load.counts, load.frontend);
    }
    // A long run of lines that add no row (repeated reports, stations not
    // in the database) must not put off a stop until the next hundredth
    // row.
    load.frontend.ProgressPoint();
  }
}

// A report of a station the database knows is among those kept.
bool AnyKnownStation(Database& db, const WeatherRowWriter& kept) {
  Statement find = db.Prepare("SELECT 1 FROM Stations WHERE ID = ? LIMIT 1");
  bool known = false;
  kept.Visit([&](const WeatherRow& row) {
    if (known) return;
    find.Reset();
    find.Bind(1, row.ID);
    known = find.Step();
  });
  return known;
}

bool SelectStationsIsEmpty(Database& db) {
  Statement any = db.Prepare("SELECT 1 FROM SelectStations LIMIT 1");
  return !any.Step();
}

// The commit failed after the document took tolm.txt's place: the file no
// longer holds the stored weather, and the user must hear of it.
Error OutOfStep(const Load& load, const DbError& error) {
  Error failure =
      Failed(ExplainDatabaseError(load.database, error, DatabaseUse::kWrite));
  failure.reason =
      "tolm.txt holds the new document, but its weather could not be stored "
      "(" +
      failure.reason + "); the weather stays as it was.";
  return failure;
}

// Fills Weather from the file: the first pass keeps every report, the second
// derives the layers of every row and stores it. A file the user picked
// replaces the weather whole; a downloaded one is merged into the stored
// weather. Whether the file gave weather is decided before the commit: a file
// without a report of a known station (an empty one, a web site's error
// page, a captive portal's text, reports of stations not in the database)
// rolls back, and so does a download without a newer report (a stale
// mirror), so neither ever costs the pilot the weather already loaded. The
// caller's step before the commit (a download puts its document in place of
// tolm.txt) runs with the transaction open, so that when it fails nothing
// changes.
std::optional<Error> ReplaceWeather(Load& load, const fs::path& file,
                                    std::string_view text,
                                    const LoadEnvironment& env) {
  std::optional<Transaction> transaction;
  try {
    transaction.emplace(load.db);
    if (!load.command.FromDownload()) load.db.Execute("DELETE FROM Weather");
  } catch (const DbError& error) {
    return FileError(load, file, error);
  }
  WeatherRowWriter writer(load.db);
  KeepReports(load, text, writer);
  if (load.command.FromDownload()) {
    if (!AnyKnownStation(load.db, writer)) return NoWeather(load);
    if (!MergeReports(load.db, writer, load.load_time)) {
      load.no_newer_reports = true;
      return std::nullopt;
    }
    // The progress counts the rows the merge takes.
    load.counts.LoadedCount = static_cast<int32_t>(writer.KeptCount());
  }
  DeriveWeatherLayers(load.db, writer, load.random, load.counts, load.frontend);
  if (SelectStationsIsEmpty(load.db)) return NoWeather(load);
  if (env.before_commit) {
    if (const Result<void> done = env.before_commit(); !done.ok()) {
      return Error("The weather was not replaced: " + done.error() + ".",
                   ErrorKind::kFailed, done.error());
    }
  }
  try {
    transaction->Commit();
  } catch (const DbError& error) {
    if (env.before_commit) return OutOfStep(load, error);
    throw;
  }
  return std::nullopt;
}

Result<LoadedWeather> RunLoad(const LoadCommand& command, LoadState& state,
                              const LoadEnvironment& env,
                              const fs::path& database) {
  const fs::path file = command.FromDownload() && !env.downloaded_file.empty()
                            ? env.downloaded_file
                            : WeatherFilePath(command, env.program_folder);
  // Read once, whole, before anything is asked: a file that cannot be read
  // is told before the question, and the file is never touched again.
  std::string text;
  if (!command.UseLastWeather()) {
    Result<std::string> read = ReadWeatherFileText(file);
    if (!read.ok()) return CannotReadFile(file, read.error());
    text = std::move(read).value();
  }
  // "Use Last Weather" writes nothing, so it reads a database that cannot be
  // written as well as one that can.
  OpenedWeatherDatabase opened = OpenWeatherDatabase(
      database,
      command.UseLastWeather() ? DatabaseUse::kRead : DatabaseUse::kWrite);
  if (opened.problem) return Failed(*opened.problem);
  Database& db = *opened.db;
  db.Execute(kLoadCacheSize);
  std::optional<SeededRandom> own_random;
  RandomSource& random =
      env.random ? *env.random : own_random.emplace(SeededRandom::FromClock());
  CancelPoints points(env.frontend, env.cancel);
  const std::time_t load_time = env.clock ? env.clock() : std::time(nullptr);
  Load load{command, points, database, db, random, load_time, {}};

  if (!command.FromDownload() &&
      !env.frontend.AskYesNo(kProceedTitle, command.UseLastWeather()
                                                ? kReuseQuestion
                                                : kModifyQuestion)) {
    return Error("", ErrorKind::kDeclined);
  }
  points.StopIfCancelled();
  if (!command.UseLastWeather()) {
    if (std::optional<Error> early = ReplaceWeather(load, file, text, env)) {
      return *std::move(early);
    }
  }
  if (SelectStationsIsEmpty(db)) return NoWeather(load);
  // Built aside and put in place whole, so that a list cut short leaves the
  // previous one. Only "Use Last Weather", which changed nothing, may still
  // stop here; new weather, once committed, always gets its list.
  state.station_list = BuildStationList(db, command.UseLastWeather()
                                                ? static_cast<Frontend&>(points)
                                                : env.frontend);
  if (load.counts.ProcessedCount > 0) {
    env.frontend.ShowStatus("Done Processing " +
                            std::to_string(load.counts.ProcessedCount) +
                            " stations.");
  }
  LoadedWeather completed;
  if (load.no_newer_reports) {
    env.frontend.ShowStatus(kNoNewerReports);
    completed.note = kNoNewerReports;
  }
  return completed;
}

}  // namespace

fs::path WeatherFilePath(const LoadCommand& command, const fs::path& folder) {
  return command.FromDownload() ? folder / kDownloadFileName
                                : command.WeatherFileName;
}

Result<LoadedWeather> LoadWeatherFile(const LoadCommand& command,
                                      LoadState& state,
                                      const LoadEnvironment& env) {
  if (env.cancel != nullptr && env.cancel->Cancelled()) {
    return Error("", ErrorKind::kCancelled);
  }
  const fs::path database = env.program_folder / kDatabaseFileName;
  const std::optional<Result<FolderLock>> own_lock =
      env.folder_lock != nullptr
          ? std::nullopt
          : std::optional(FolderLock::TryTake(env.program_folder));
  if (own_lock && !own_lock->ok()) {
    const std::string& refusal = own_lock->error();
    if (own_lock->kind() == ErrorKind::kBusy) {
      env.frontend.ShowStatus(kFolderBusyText);
      return Error(kFolderBusyText, ErrorKind::kBusy, refusal);
    }
    // No lock file in a folder that cannot be written: "Use Last Weather"
    // only reads, and goes on; a load that must store says why it cannot.
    if (!command.UseLastWeather()) {
      if (std::optional<DatabaseProblem> problem =
              CheckDatabaseFile(database, DatabaseUse::kWrite)) {
        return Failed(*problem);
      }
      return Error("The weather could not be loaded: " + refusal,
                   ErrorKind::kFailed, refusal);
    }
  }
  env.frontend.ProgressPoint();
  // A failure before the commit leaves the previous weather whole; after it,
  // the previous station list stays until a load completes.
  try {
    return RunLoad(command, state, env, database);
  } catch (const LoadCancelled&) {
    return Error("", ErrorKind::kCancelled);
  } catch (const DbError& error) {
    return Failed(ExplainDatabaseError(
        database, error,
        command.UseLastWeather() ? DatabaseUse::kRead : DatabaseUse::kWrite));
  } catch (const std::exception& error) {
    return Error(
        std::string("The weather could not be loaded: ") + error.what(),
        ErrorKind::kFailed, error.what());
  }
}

}  // namespace vantrel
