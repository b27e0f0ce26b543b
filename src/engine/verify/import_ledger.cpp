#include "engine/verify/import_ledger.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "base/sqlite_db.h"

namespace lumidrop {

namespace {

// How long a ledger that another program holds is waited for, at its opening and at each
// write, before the import goes on without it.
constexpr auto kBusyWait = std::chrono::seconds(3);

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS imported (
  card TEXT NOT NULL,
  card_path TEXT NOT NULL,
  size INTEGER NOT NULL,
  modified_ns INTEGER NOT NULL,
  sha256 TEXT,
  save_path TEXT NOT NULL,
  backup_path TEXT,
  committed_at INTEGER NOT NULL,
  verified_at INTEGER,
  PRIMARY KEY (card, card_path, size, modified_ns)
);
PRAGMA user_version = 1;
)";

// The objects of a ledger's schema as SQLite keeps them, one text each, in a fixed order;
// nothing when they cannot be read (a lock, damage).
std::optional<std::vector<std::string>> SchemaObjects(SqliteDb& db) {
  std::vector<std::string> objects;
  SqliteStatement query(db,
                        "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || coalesce(sql, '') "
                        "FROM sqlite_master ORDER BY type, name");
  while (query.Step()) objects.push_back(query.Text(0));
  if (!query.Done())
    return std::nullopt;
  return objects;
}

// The schema a ledger of the current version holds: made once in memory by the same
// statements that make a new ledger.
const std::vector<std::string>& KnownSchema() {
  static const std::vector<std::string> known = [] {
    std::string error;
    const auto db = SqliteDb::Open(":memory:", error);
    if (!db || !db->Exec(kSchema, error))
      return std::vector<std::string>();
    return SchemaObjects(*db).value_or(std::vector<std::string>());
  }();
  return known;
}

// What a file's schema is to the ledger.
enum class SchemaKind { kEmpty, kLedger, kForeign, kUnreadable };

// A new file is empty; a ledger of ours holds exactly the known schema. A file that holds
// anything else (a view, a trigger, another table, a column of its own) is foreign: the
// statements of a ledger would run what it holds.
SchemaKind KindOfSchema(SqliteDb& db, int version) {
  const auto objects = SchemaObjects(db);
  if (!objects)
    return SchemaKind::kUnreadable;
  if (objects->empty() && version == 0)
    return SchemaKind::kEmpty;
  // Version 0 with the known schema: another program made the ledger between the two reads.
  if ((version == ImportLedger::kSchemaVersion || version == 0) && !objects->empty() &&
      *objects == KnownSchema())
    return SchemaKind::kLedger;
  return SchemaKind::kForeign;
}

}  // namespace

namespace {

// Brings an open file to the current schema in WAL mode; false with problem set. busy tells
// that another program held a lock past the busy timeout (two first starts at once).
bool Prepare(SqliteDb& db, std::string& problem, bool& busy) {
  const auto failed = [&db, &problem, &busy](std::string message) {
    problem = std::move(message);
    const int code = sqlite3_errcode(db.Handle()) & 0xff;
    busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    return false;
  };
  int version = -1;
  {
    SqliteStatement query(db, "PRAGMA user_version");
    if (query.Step())
      version = static_cast<int>(query.Number(0));
  }
  if (version < 0)
    return failed(db.LastError());  // not a database, or damaged
  if (version > ImportLedger::kSchemaVersion) {
    busy = false;
    problem = "a newer version of Lumidrop wrote it (version " + std::to_string(version) + ")";
    return false;
  }
  const SchemaKind kind = KindOfSchema(db, version);
  if (kind == SchemaKind::kUnreadable)
    return failed(db.LastError());
  if (kind == SchemaKind::kForeign) {
    busy = false;
    problem = "it holds tables, views or triggers that are no ledger's; it is left as it is";
    return false;
  }
  const bool empty = kind == SchemaKind::kEmpty;
  std::string error;
  // NORMAL: a commit is not flushed to disk by itself (WAL keeps the file consistent); a power
  // cut may lose the last batches, never damage the file.
  if (!db.Exec("PRAGMA journal_mode = WAL", error) ||
      !db.Exec("PRAGMA synchronous = NORMAL", error))
    return failed(error);
  if (empty && !db.Exec(std::string("BEGIN IMMEDIATE;") + kSchema + "COMMIT;", error)) {
    db.Exec("ROLLBACK", error);
    return failed(error);
  }
  // A damaged file can open and still fail here. One row is read, not the table: a ledger of
  // years of imports opens as fast as a new one.
  SqliteStatement check(db, "SELECT 1 FROM imported LIMIT 1");
  if (!check.Step() && !check.Done())
    return failed(db.LastError());
  return true;
}

}  // namespace

std::unique_ptr<ImportLedger> ImportLedger::Open(const std::string& path, std::string& problem) {
  // A lock that the busy timeout does not wait for (changing the journal mode while another
  // program does the same) is tried again, until the ledger has been waited for long enough.
  const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
  for (;;) {
    std::unique_ptr<SqliteDb> db = SqliteDb::Open(path, problem);
    if (!db)
      return nullptr;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    sqlite3_busy_timeout(db->Handle(), static_cast<int>(std::max<std::int64_t>(left.count(), 1)));
    bool busy = false;
    if (Prepare(*db, problem, busy)) {
      sqlite3_busy_timeout(
          db->Handle(),
          static_cast<int>(
              std::chrono::duration_cast<std::chrono::milliseconds>(kBusyWait).count()));
      return std::unique_ptr<ImportLedger>(new ImportLedger(std::move(db)));
    }
    if (!busy || std::chrono::steady_clock::now() >= deadline) {
      if (busy)
        problem = "another program holds it (" + problem + ")";
      return nullptr;
    }
    db.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

ImportLedger::ImportLedger(std::unique_ptr<SqliteDb> db) : db_(std::move(db)) {}

ImportLedger::~ImportLedger() {
  // Rows of a run that did not flush them (an early return) are still written.
  (void)Flush();
}

std::string ImportLedger::LastError() const {
  return flushError_.empty() ? db_->LastError() : flushError_;
}

bool ImportLedger::Record(Row row) {
  if (pending_.empty())
    batchStarted_ = std::chrono::steady_clock::now();
  pending_.push_back(std::move(row));
  if (pending_.size() >= kBatchRows ||
      std::chrono::steady_clock::now() - batchStarted_ >= std::chrono::seconds(kBatchSeconds))
    return Flush();
  return true;
}

bool ImportLedger::Flush() {
  if (pending_.empty())
    return true;
  // The batch leaves memory whatever happens: rows that could not be written are not tried
  // again (their files are only offered again).
  const std::vector<Row> rows = std::move(pending_);
  pending_.clear();
  std::string error;
  if (!db_->Exec("BEGIN IMMEDIATE", error)) {
    flushError_ = error;
    return false;
  }
  bool ok = true;
  {
    SqliteStatement insert(*db_,
                           "INSERT OR REPLACE INTO imported (card, card_path, size, modified_ns, "
                           "sha256, save_path, backup_path, committed_at) VALUES "
                           "(?,?,?,?,?,?,?,?)");
    for (const Row& row : rows) {
      insert.Reset();
      insert.Bind(1, row.card)
          .Bind(2, row.cardPath)
          .Bind(3, static_cast<std::int64_t>(row.size))
          .Bind(4, row.modifiedNs);
      row.sha256.empty() ? insert.BindNull(5) : insert.Bind(5, row.sha256);
      insert.Bind(6, row.savePath);
      row.backupPath.empty() ? insert.BindNull(7) : insert.Bind(7, row.backupPath);
      insert.Bind(8, row.committedAt);
      insert.Step();
      if (!insert.Done()) {
        ok = false;
        break;
      }
    }
  }
  if (ok && db_->Exec("COMMIT", error))
    return true;
  flushError_ = db_->LastError();
  db_->Exec("ROLLBACK", error);
  return false;
}

std::optional<std::string> ImportLedger::Imported(const std::string& card,
                                                  const std::string& cardPath, std::uint64_t size,
                                                  std::int64_t modifiedNs) {
  std::optional<Row> row = Find(card, cardPath, size, modifiedNs);
  if (!row)
    return std::nullopt;
  return std::move(row->sha256);
}

std::optional<ImportLedger::Row> ImportLedger::Find(const std::string& card,
                                                    const std::string& cardPath, std::uint64_t size,
                                                    std::int64_t modifiedNs) {
  if (!Flush()) {
    failed_ = true;
    return std::nullopt;
  }
  SqliteStatement query(*db_,
                        "SELECT coalesce(sha256, ''), save_path, coalesce(backup_path, ''), "
                        "committed_at FROM imported WHERE card = ? AND card_path = ? AND "
                        "size = ? AND modified_ns = ?");
  query.Bind(1, card)
      .Bind(2, cardPath)
      .Bind(3, static_cast<std::int64_t>(size))
      .Bind(4, modifiedNs);
  if (!query.Step()) {
    failed_ = failed_ || !query.Done();
    return std::nullopt;
  }
  Row row;
  row.card = card;
  row.cardPath = cardPath;
  row.size = size;
  row.modifiedNs = modifiedNs;
  row.sha256 = query.Text(0);
  row.savePath = query.Text(1);
  row.backupPath = query.Text(2);
  row.committedAt = query.Number(3);
  return row;
}

bool ImportLedger::MarkVerified(const std::string& card, const std::string& cardPath,
                                std::uint64_t size, std::int64_t modifiedNs, std::int64_t at) {
  if (!Flush())
    return false;
  SqliteStatement update(*db_,
                         "UPDATE imported SET verified_at = ? WHERE card = ? AND card_path = ? "
                         "AND size = ? AND modified_ns = ?");
  update.Bind(1, at)
      .Bind(2, card)
      .Bind(3, cardPath)
      .Bind(4, static_cast<std::int64_t>(size))
      .Bind(5, modifiedNs);
  update.Step();
  return update.Done();
}

int ImportLedger::Forget(const std::string& card) {
  if (!Flush())
    return -1;
  SqliteStatement remove(*db_, "DELETE FROM imported WHERE card = ?");
  remove.Bind(1, card);
  remove.Step();
  return remove.Done() ? sqlite3_changes(db_->Handle()) : -1;
}

}  // namespace lumidrop
