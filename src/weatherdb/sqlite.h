// A thin owner of SQLite connections and statements.
//
// Every operation on the weather database opens its own connection and lets
// it go when it ends; several connections on the same file within one process
// are normal (a load holds its own while the tracking cycle reads). Values
// always reach SQL as bound parameters, never spliced into the text.
//
// Failures throw DbError, carrying SQLite's result code; callers catch it at
// the operation the user started.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

class DbError : public std::runtime_error {
 public:
  DbError(int code, const std::string& what)
      : std::runtime_error(what), code_(code) {}
  // SQLite's extended result code.
  int code() const { return code_; }
  bool IsUniqueViolation() const {
    return code_ == SQLITE_CONSTRAINT_UNIQUE ||
           code_ == SQLITE_CONSTRAINT_PRIMARYKEY;
  }

 private:
  int code_;
};

class Statement;
struct SqliteLibrary;

class Database {
 public:
  enum class Mode { kReadWrite, kReadWriteCreate, kReadOnly };

  // Opens the file; throws DbError when it cannot be opened, or is there but
  // no file (a folder, a named pipe, a device). kReadWrite does not create a
  // missing file. kReadOnly also reads a database that an earlier version
  // left in write-ahead log mode in a folder that cannot be written.
  Database(const std::filesystem::path& path, Mode mode = Mode::kReadWrite);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs SQL text with no parameters and no rows (schema, BEGIN, COMMIT).
  void Execute(const char* sql);
  Statement Prepare(std::string_view sql);

  // True inside a transaction: after BEGIN, until the COMMIT, the ROLLBACK or
  // a failure that rolled it back.
  bool InTransaction() const;

 private:
  // A statement runs on its connection's handle, through the same entry
  // points.
  friend class Statement;
  // Opens `name` (a path, or a URI with SQLITE_OPEN_URI); throws DbError.
  void Open(const char* name, int flags);
  // True when the open connection cannot read the file as it is and must
  // read it as an unchanging file instead.
  bool NeedsImmutableReading(const std::filesystem::path& path);
  // SQLite's entry points, opened by the first connection of the process.
  const SqliteLibrary* sqlite_ = nullptr;
  sqlite3* db_ = nullptr;
};

// A prepared statement. Parameters are numbered from 1, columns from 0.
class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  Statement& Bind(int index, std::string_view value);
  Statement& Bind(int index, const char* value) {
    return Bind(index, std::string_view(value));
  }
  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, int value) {
    return Bind(index, static_cast<int64_t>(value));
  }
  Statement& Bind(int index, double value);
  Statement& Bind(int index, bool value) {
    return Bind(index, static_cast<int64_t>(value ? 1 : 0));
  }
  Statement& BindNull(int index);

  // Advances to the next row; false when there is none. Throws DbError on
  // failure, including a constraint violation of an INSERT.
  bool Step();
  // Runs a statement that returns no row and reports how it ended instead of
  // throwing: SQLITE_DONE, or the extended code of a failure the caller
  // expects (a duplicate key, say). The statement is reset after a failure.
  int StepForResult();
  // Resets the statement so it can run again, keeping the bindings.
  void Reset();

  int ColumnCount() const;
  // The column's index by name, without regard to case; -1 when absent.
  int ColumnIndex(std::string_view name) const;
  bool IsNull(int column) const;
  int64_t ColumnInt(int column) const;
  double ColumnDouble(int column) const;
  std::string ColumnText(int column) const;
  // Nothing when the value is NULL.
  std::optional<int64_t> ColumnOptionalInt(int column) const;
  std::optional<double> ColumnOptionalDouble(int column) const;

 private:
  void Check(int rc) const;
  const SqliteLibrary* sqlite_;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace vantrel
