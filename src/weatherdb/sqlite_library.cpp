/*
 * Fills one table of function pointers by looking up SQLite's functions by name in its shared
 * object. Connections and statements call SQLite through that table. OpenSqliteLibrary is the way
 * in: it passes the soname and the fill function to the generic loader and keeps the outcome in a
 * static, as a table or an error.
 */
#include "weatherdb/sqlite_library.h"

#include "core/shared_library.h"

namespace vantrel {

namespace {

// The shared object of SQLite 3; the package that provides it is a
// dependency of the program.
constexpr const char* kSqliteSoname = "libsqlite3.so.0";

// Finds every entry point by its name.
constexpr auto kFill = [](const auto& resolve, SqliteLibrary& sqlite,
                          std::string&) {
  // The && chain stops at the first name that does not resolve and returns false, so a partly
  // filled table does not count as success. A pointer added to SqliteLibrary needs its own line
  // here. The compiler cannot check that a name string belongs to its field: swapping close and
  // close_v2 would still build.
  return resolve("sqlite3_open_v2", sqlite.open_v2) &&
         resolve("sqlite3_close", sqlite.close) &&
         resolve("sqlite3_close_v2", sqlite.close_v2) &&
         resolve("sqlite3_extended_result_codes",
                 sqlite.extended_result_codes) &&
         resolve("sqlite3_busy_timeout", sqlite.busy_timeout) &&
         resolve("sqlite3_exec", sqlite.exec) &&
         resolve("sqlite3_free", sqlite.free) &&
         resolve("sqlite3_errmsg", sqlite.errmsg) &&
         resolve("sqlite3_errstr", sqlite.errstr) &&
         resolve("sqlite3_extended_errcode", sqlite.extended_errcode) &&
         resolve("sqlite3_get_autocommit", sqlite.get_autocommit) &&
         resolve("sqlite3_prepare_v2", sqlite.prepare_v2) &&
         resolve("sqlite3_finalize", sqlite.finalize) &&
         resolve("sqlite3_bind_text", sqlite.bind_text) &&
         resolve("sqlite3_bind_int64", sqlite.bind_int64) &&
         resolve("sqlite3_bind_double", sqlite.bind_double) &&
         resolve("sqlite3_bind_null", sqlite.bind_null) &&
         resolve("sqlite3_step", sqlite.step) &&
         resolve("sqlite3_reset", sqlite.reset) &&
         resolve("sqlite3_column_count", sqlite.column_count) &&
         resolve("sqlite3_column_name", sqlite.column_name) &&
         resolve("sqlite3_column_type", sqlite.column_type) &&
         resolve("sqlite3_column_int64", sqlite.column_int64) &&
         resolve("sqlite3_column_double", sqlite.column_double) &&
         resolve("sqlite3_column_text", sqlite.column_text) &&
         resolve("sqlite3_column_bytes", sqlite.column_bytes);
};

}  // namespace

Result<const SqliteLibrary*> OpenSqliteLibrary() {
  // C++ initialises a local static once, even when several threads arrive together, so callers
  // need no lock. A failure is kept just like a success.
  static const OpenedLibrary<SqliteLibrary> opened =
      OpenLibrary<SqliteLibrary>(kSqliteSoname, kFill);
  return opened.Get();
}

}  // namespace vantrel
