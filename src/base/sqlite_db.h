#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace lumidrop {

// One SQLite database file, opened read-write (created when missing). Errors are the library's
// message; nothing throws.
class SqliteDb {
 public:
  // Nothing when the file cannot be opened as a database; error then says why.
  static std::unique_ptr<SqliteDb> Open(const std::string& path, std::string& error);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Runs statements without results; false with error set when one fails.
  bool Exec(const std::string& sql, std::string& error);
  sqlite3* Handle() const { return db_; }
  std::string LastError() const;

 private:
  explicit SqliteDb(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// A prepared statement with its values bound by position (from 1).
class SqliteStatement {
 public:
  SqliteStatement(SqliteDb& db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool Ok() const { return statement_ != nullptr; }
  SqliteStatement& Bind(int index, const std::string& text);
  SqliteStatement& Bind(int index, std::int64_t number);
  SqliteStatement& BindNull(int index);
  // Makes the statement ready to run again with new values.
  void Reset();
  // One step: true while a row is there; Done tells whether it ended well.
  bool Step();
  bool Done() const { return done_; }
  std::string Text(int column) const;
  std::int64_t Number(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool done_ = false;
};

}  // namespace lumidrop
