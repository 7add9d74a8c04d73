/*
 * Opens the weather database, or explains in plain words why it cannot be used.
 * OpenWeatherDatabase first has CheckDatabaseFile look at the path and the permissions, so that
 * common causes are named before SQLite is involved. It then opens the file and tries the tables,
 * and ExplainDatabaseError translates a DbError thrown on the way. Each problem pairs a sentence
 * for the user with a technical detail, and the result carries either a database or a problem.
 */
#include "weatherdb/database_problem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "core/text_lines.h"
#include "weatherdb/schema.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kReadOnlyFolderReason =
    "The program folder is read-only: new weather cannot be stored there.";

std::string Name(const fs::path& database) {
  return database.filename().string();
}

DatabaseProblem Missing(const fs::path& database, const std::string& why) {
  return {"No weather database: " + Name(database) +
              " is missing from the program folder.",
          "looked for " + database.string() + ": " + why};
}

DatabaseProblem Damaged(const fs::path& database, const std::string& detail) {
  return {"The weather database " + Name(database) +
              " is damaged and cannot be used.",
          detail};
}

// Fails, with the system's answer, when this process may not write `path`.
// Root may write where the permissions say no, but not on a read-only file
// system, which the system says too.
Result<void> CheckMayWrite(const fs::path& path) {
  // AT_EACCESS asks for the effective user and group, which are the ones that count when a file is
  // opened; without it the real ones would be checked.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return {};
  return Error(std::strerror(errno));
}

// SQLite reports these under its general SQLITE_ERROR code, so only the message text tells them
// from other errors.
bool IsMissingTable(const DbError& error) {
  const std::string_view what = error.what();
  return what.find("no such table") != std::string_view::npos ||
         what.find("no such view") != std::string_view::npos ||
         what.find("no such column") != std::string_view::npos;
}

// Asks for the tables every operation reads, so that a file that is no
// weather database fails here rather than half-way through an operation.
void AskForTables(Database& db) {
  // Preparing fails when the table is not there, and stepping makes SQLite read from it. A count
  // of zero is fine: an empty database passes.
  Statement weather = db.Prepare("SELECT COUNT(*) FROM Weather");
  weather.Step();
  // One row is enough to show that SelectStations can be read, and having no row is no error.
  Statement stations = db.Prepare("SELECT 1 FROM SelectStations LIMIT 1");
  stations.Step();
}

}  // namespace

// Returns nothing when no obstacle is found. That holds only for the moment of the check, so
// opening the file can still fail and needs its own handling.
std::optional<DatabaseProblem> CheckDatabaseFile(const fs::path& database,
                                                 DatabaseUse use) {
  struct stat info {};
  if (::stat(database.c_str(), &info) != 0) {
    // Saved at once, because building the strings below may change errno.
    const int error = errno;
    // stat follows links, so a link whose target is gone is reported as missing too. Other errors,
    // such as a folder that may not be searched, do not show that the file is absent.
    if (error == ENOENT) return Missing(database, std::strerror(error));
    return DatabaseProblem{
        "The weather database " + Name(database) + " cannot be reached.",
        "looked for " + database.string() + ": " + std::strerror(error)};
  }
  if (const Result<void> kind = CheckFileOrNothing(database); !kind.ok()) {
    return Damaged(database, database.string() + ": " + kind.error());
  }
  if (use == DatabaseUse::kRead) return std::nullopt;
  // SQLite keeps its journal beside the file that a link leads to.
  std::error_code error;
  // For a link from one folder into another, the folder of the target is the one that must be
  // writable.
  fs::path real = fs::canonical(database, error);
  if (error) real = database;
  // A bare file name has an empty parent path, which stands for the current folder.
  const fs::path folder =
      real.parent_path().empty() ? fs::path(".") : real.parent_path();
  // The folder is asked before the file, so when neither can be written the folder is the one
  // reported.
  if (const Result<void> writable = CheckMayWrite(folder); !writable.ok()) {
    return DatabaseProblem{kReadOnlyFolderReason,
                           "tried to write in the folder " + folder.string() +
                               ": " + writable.error()};
  }
  if (const Result<void> writable = CheckMayWrite(database); !writable.ok()) {
    return DatabaseProblem{"The weather database " + Name(database) +
                               " is read-only: new weather cannot be stored.",
                           "tried to open " + database.string() +
                               " for writing: " + writable.error()};
  }
  return std::nullopt;
}

DatabaseProblem ExplainDatabaseError(const fs::path& database,
                                     const DbError& error, DatabaseUse use) {
  const std::string detail = database.string() + ": " + error.what() +
                             " (SQLite code " + std::to_string(error.code()) +
                             ")";
  // Extended codes keep the primary code in their low byte: SQLITE_READONLY_DIRECTORY is 1544, and
  // 1544 & 0xff is 8, SQLITE_READONLY.
  switch (error.code() & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return Damaged(database, detail);
    case SQLITE_READONLY:
      if (use == DatabaseUse::kWrite) {
        return {kReadOnlyFolderReason, detail};
      }
      // Reading can meet this code as well, for instance when a database in write-ahead mode needs
      // its helper files created beside it.
      return {"The weather database " + Name(database) +
                  " cannot be read in a folder that cannot be written.",
              detail};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {
          "The weather database is in use by another program; try again "
          "in a moment.",
          detail};
    case SQLITE_FULL:
      return {"The disk is full: the new weather could not be stored.", detail};
    // The file may have gone since CheckDatabaseFile saw it. If it is still there, the general
    // message at the end applies.
    case SQLITE_CANTOPEN: {
      std::error_code ignored;
      if (!fs::exists(database, ignored)) {
        return Missing(database, error.what());
      }
      break;
    }
    case SQLITE_ERROR:
      if (IsMissingTable(error)) return Damaged(database, detail);
      break;
    default:
      break;
  }
  return {"The weather database " + Name(database) + " could not be used.",
          detail};
}

OpenedWeatherDatabase OpenWeatherDatabase(const fs::path& database,
                                          DatabaseUse use) {
  OpenedWeatherDatabase opened;
  opened.problem = CheckDatabaseFile(database, use);
  if (opened.problem) return opened;
  try {
    // Held in a local until every step has passed: if one throws a DbError, the connection is
    // released here and `opened.db` is not set.
    auto db = std::make_unique<Database>(
        database, use == DatabaseUse::kWrite ? Database::Mode::kReadWrite
                                             : Database::Mode::kReadOnly);
    // An earlier version kept a write-ahead log beside the file; a rollback
    // journal lives only while a load writes, and a database in that mode is
    // also read in a folder that cannot be written.
    if (use == DatabaseUse::kWrite) db->Execute("PRAGMA journal_mode = DELETE");
    // Comes before the columns are added, so a file without the weather tables is refused before
    // that step tries to change it.
    AskForTables(*db);
    if (use == DatabaseUse::kWrite) AddMissingWeatherColumns(*db);
    opened.db = std::move(db);
  } catch (const DbError& error) {
    // Only DbError becomes a problem here; an exception of another type passes on to the caller.
    opened.problem = ExplainDatabaseError(database, error, use);
  }
  return opened;
}

}  // namespace vantrel
