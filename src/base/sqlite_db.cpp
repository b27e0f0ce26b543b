/*
 * Wraps a SQLite connection and its prepared statements, turning failures into return values and
 * messages. A statement is prepared on an open database, bound, stepped through its rows, and
 * reset before it runs with new values. When its SQL does not compile it stays null, and binding,
 * resetting or stepping it does nothing.
 */
#include "base/sqlite_db.h"

#include <sqlite3.h>

namespace lumidrop {

std::unique_ptr<SqliteDb> SqliteDb::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // SQLITE_OPEN_NOMUTEX leaves out the connection's own locking, so the connection and its
  // statements must not be used by two threads at once.
  const int result = sqlite3_open_v2(
      path.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  if (result != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the message and has to be closed;
    // without one, the result code supplies the text.
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    sqlite3_close(db);
    return nullptr;
  }
  // A file is outside input: what its schema holds (views, triggers, defaults) may not call
  // functions with side effects, and no statement may write its schema or pages by hand.
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  return std::unique_ptr<SqliteDb>(new SqliteDb(db));
}

SqliteDb::~SqliteDb() {
  // SQLite refuses to close a connection with unfinalized statements, so they must be destroyed
  // first.
  sqlite3_close(db_);
}

bool SqliteDb::Exec(const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
    return true;
  error = message ? message : LastError();
  sqlite3_free(message);
  return false;
}

std::string SqliteDb::LastError() const {
  return sqlite3_errmsg(db_);
}

SqliteStatement::SqliteStatement(SqliteDb& db, const char* sql) {
  if (sqlite3_prepare_v2(db.Handle(), sql, -1, &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so text may go away before Step.
  if (statement_)
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t number) {
  if (statement_)
    sqlite3_bind_int64(statement_, index, number);
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  if (statement_)
    sqlite3_bind_null(statement_, index);
  return *this;
}

void SqliteStatement::Reset() {
  if (statement_) {
    sqlite3_reset(statement_);
    // A reset alone keeps the bound values, which would carry over into the next run.
    sqlite3_clear_bindings(statement_);
  }
  done_ = false;
}

bool SqliteStatement::Step() {
  if (!statement_)
    return false;
  const int result = sqlite3_step(statement_);
  // Step returns false both at the end and on an error; only the end sets done_.
  done_ = result == SQLITE_DONE;
  return result == SQLITE_ROW;
}

std::string SqliteStatement::Text(int column) const {
  const auto* text = sqlite3_column_text(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string();
}

std::int64_t SqliteStatement::Number(int column) const {
  return sqlite3_column_int64(statement_, column);
}

}  // namespace lumidrop
