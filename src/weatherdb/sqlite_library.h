// SQLite, opened when the first connection needs it rather than when the
// program starts. Linked in, its shared object is loaded and its fifteen
// hundred symbols bound before main() on every run: a millisecond or more of
// every vantrelctl command, also of those that never open a database (decode,
// build-wpt, build-codes, use-simulator).
#pragma once

#include <sqlite3.h>

#include <string>

#include "core/result.h"

namespace vantrel {

// The entry points the connections use, with SQLite's own signatures.
struct SqliteLibrary {
  decltype(&sqlite3_open_v2) open_v2;
  decltype(&sqlite3_close) close;
  decltype(&sqlite3_close_v2) close_v2;
  decltype(&sqlite3_extended_result_codes) extended_result_codes;
  decltype(&sqlite3_busy_timeout) busy_timeout;
  decltype(&sqlite3_exec) exec;
  decltype(&sqlite3_free) free;
  decltype(&sqlite3_errmsg) errmsg;
  decltype(&sqlite3_errstr) errstr;
  decltype(&sqlite3_extended_errcode) extended_errcode;
  decltype(&sqlite3_get_autocommit) get_autocommit;
  decltype(&sqlite3_prepare_v2) prepare_v2;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_bind_text) bind_text;
  decltype(&sqlite3_bind_int64) bind_int64;
  decltype(&sqlite3_bind_double) bind_double;
  decltype(&sqlite3_bind_null) bind_null;
  decltype(&sqlite3_step) step;
  decltype(&sqlite3_reset) reset;
  decltype(&sqlite3_column_count) column_count;
  decltype(&sqlite3_column_name) column_name;
  decltype(&sqlite3_column_type) column_type;
  decltype(&sqlite3_column_int64) column_int64;
  decltype(&sqlite3_column_double) column_double;
  decltype(&sqlite3_column_text) column_text;
  decltype(&sqlite3_column_bytes) column_bytes;
};

// SQLite, opened once for the whole process (the first call does it; later
// calls, from any thread, share the result), or why it cannot be opened.
Result<const SqliteLibrary*> OpenSqliteLibrary();

}  // namespace vantrel
