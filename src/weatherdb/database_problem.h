// Why the weather database cannot serve what the user asked, told twice: in
// words a pilot understands, for the status line, and in the system's own,
// with what was tried, for whoever looks closer.
//
// Reading needs only the file; storing new weather also needs to write the
// file and its folder (SQLite keeps its rollback journal beside the file for
// the length of a load). A folder that cannot be written still flies on the
// weather stored before.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "weatherdb/sqlite.h"

namespace vantrel {

struct DatabaseProblem {
  std::string reason;  // for the pilot
  std::string detail;  // what was tried, and what the system answered
};

enum class DatabaseUse { kRead, kWrite };

// Looks at the file before it is opened: nothing when it is there as a
// regular file and, for writing, it and its folder can be written.
std::optional<DatabaseProblem> CheckDatabaseFile(
    const std::filesystem::path& database, DatabaseUse use);

// Says, twice, why the database failed.
DatabaseProblem ExplainDatabaseError(const std::filesystem::path& database,
                                     const DbError& error, DatabaseUse use);

// The weather database opened for one operation, or why it cannot be.
struct OpenedWeatherDatabase {
  std::unique_ptr<Database> db;            // null when `problem` is set
  std::optional<DatabaseProblem> problem;  // set when `db` is null
};

// Opens the weather database: read-only for kRead, so that a folder that
// cannot be written is still read; for kWrite with a rollback journal, which
// leaves no file beside the database once the operation ends. Either way the
// file is first looked at (CheckDatabaseFile) and then asked for its tables,
// so that a missing, damaged or unwritable database is told before the user
// is asked anything.
OpenedWeatherDatabase OpenWeatherDatabase(const std::filesystem::path& database,
                                          DatabaseUse use);

}  // namespace vantrel
