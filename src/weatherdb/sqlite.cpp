#include "weatherdb/sqlite.h"

#include <strings.h>

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/text_lines.h"
#include "weatherdb/sqlite_library.h"

namespace vantrel {

namespace {

// An SQLite URI naming `path` read-only and unchanging; the characters that
// a URI gives a meaning of its own are escaped.
std::string ImmutableUri(const std::filesystem::path& path) {
  std::string uri = "file:";
  for (const char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

[[noreturn]] void Throw(const SqliteLibrary& sqlite, sqlite3* db, int rc) {
  const int code = db ? sqlite.extended_errcode(db) : rc;
  throw DbError(code, db ? sqlite.errmsg(db) : sqlite.errstr(rc));
}

}  // namespace

Database::Database(const std::filesystem::path& path, Mode mode) {
  const Result<const SqliteLibrary*> sqlite = OpenSqliteLibrary();
  if (!sqlite.ok()) {
    throw DbError(SQLITE_CANTOPEN,
                  "cannot open " + path.string() + ": " + sqlite.error());
  }
  sqlite_ = sqlite.value();
  // SQLite would open a named pipe or a device like a file and then wait on
  // it, or read it without end.
  if (const Result<void> kind = CheckFileOrNothing(path); !kind.ok()) {
    throw DbError(SQLITE_CANTOPEN,
                  "cannot open " + path.string() + ": " + kind.error());
  }
  // A connection belongs to the one operation (and thread) that opened it, so
  // SQLite need not lock around every call on it.
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case Mode::kReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case Mode::kReadWriteCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
    case Mode::kReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
  }
  Open(path.c_str(), flags);
  if (mode == Mode::kReadOnly && NeedsImmutableReading(path)) {
    sqlite_->close_v2(db_);
    db_ = nullptr;
    Open(ImmutableUri(path).c_str(), flags | SQLITE_OPEN_URI);
  }
}

void Database::Open(const char* name, int flags) {
  const int rc = sqlite_->open_v2(name, &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message =
        std::string("cannot open ") + name + ": " +
        (db_ ? sqlite_->errmsg(db_) : sqlite_->errstr(rc));
    sqlite_->close(db_);
    db_ = nullptr;
    throw DbError(rc, message);
  }
  sqlite_->extended_result_codes(db_, 1);
  // Another connection of this process (or another process) may hold a write
  // lock for a moment; wait for it rather than fail at once.
  sqlite_->busy_timeout(db_, 5000);
}

// A database that an earlier version left with a write-ahead log cannot be
// read in a folder that cannot be written: its reader would have to make the
// log's index beside it. With no log there, the file holds every committed
// change, and nothing can change it in such a folder, so it is read as an
// unchanging file. A log that is there (a crash left it) is never passed
// over: its changes are not in the file yet.
bool Database::NeedsImmutableReading(const std::filesystem::path& path) {
  int rc = SQLITE_OK;
  try {
    Statement probe(*this, "PRAGMA schema_version");
    rc = probe.StepForResult();
  } catch (const DbError& error) {
    rc = error.code();
  }
  if (rc != SQLITE_READONLY_DIRECTORY && rc != SQLITE_READONLY_CANTINIT) {
    return false;
  }
  std::error_code error;
  const std::filesystem::path log = path.string() + "-wal";
  return !std::filesystem::exists(log, error) && !error;
}

Database::~Database() { sqlite_->close_v2(db_); }

void Database::Execute(const char* sql) {
  char* error = nullptr;
  const int rc = sqlite_->exec(db_, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const std::string message = error ? error : sqlite_->errstr(rc);
    sqlite_->free(error);
    throw DbError(sqlite_->extended_errcode(db_), message);
  }
}

Statement Database::Prepare(std::string_view sql) {
  return Statement(*this, sql);
}

bool Database::InTransaction() const {
  return sqlite_->get_autocommit(db_) == 0;
}

Statement::Statement(Database& db, std::string_view sql)
    : sqlite_(db.sqlite_), db_(db.db_) {
  Check(sqlite_->prepare_v2(db_, sql.data(), static_cast<int>(sql.size()),
                            &stmt_, nullptr));
}

Statement::~Statement() { sqlite_->finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : sqlite_(other.sqlite_),
      db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)) {}

void Statement::Check(int rc) const {
  if (rc != SQLITE_OK) Throw(*sqlite_, db_, rc);
}

Statement& Statement::Bind(int index, std::string_view value) {
  Check(sqlite_->bind_text(stmt_, index, value.data(),
                           static_cast<int>(value.size()), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  Check(sqlite_->bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  Check(sqlite_->bind_double(stmt_, index, value));
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(sqlite_->bind_null(stmt_, index));
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite_->step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const int code = sqlite_->extended_errcode(db_);
  const std::string message = sqlite_->errmsg(db_);
  sqlite_->reset(stmt_);
  throw DbError(code, message);
}

int Statement::StepForResult() {
  const int rc = sqlite_->step(stmt_);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  const int code = sqlite_->extended_errcode(db_);
  sqlite_->reset(stmt_);
  return code;
}

void Statement::Reset() { sqlite_->reset(stmt_); }

int Statement::ColumnCount() const { return sqlite_->column_count(stmt_); }

int Statement::ColumnIndex(std::string_view name) const {
  const int count = ColumnCount();
  for (int i = 0; i < count; ++i) {
    const char* column = sqlite_->column_name(stmt_, i);
    if (column && std::string_view(column).size() == name.size() &&
        strncasecmp(column, name.data(), name.size()) == 0) {
      return i;
    }
  }
  return -1;
}

bool Statement::IsNull(int column) const {
  return sqlite_->column_type(stmt_, column) == SQLITE_NULL;
}

int64_t Statement::ColumnInt(int column) const {
  return sqlite_->column_int64(stmt_, column);
}

double Statement::ColumnDouble(int column) const {
  return sqlite_->column_double(stmt_, column);
}

std::string Statement::ColumnText(int column) const {
  const unsigned char* text = sqlite_->column_text(stmt_, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite_->column_bytes(stmt_, column)));
}

std::optional<int64_t> Statement::ColumnOptionalInt(int column) const {
  if (IsNull(column)) return std::nullopt;
  return ColumnInt(column);
}

std::optional<double> Statement::ColumnOptionalDouble(int column) const {
  if (IsNull(column)) return std::nullopt;
  return ColumnDouble(column);
}

}  // namespace vantrel
