/*
 * Keeps a SQLite table of imported files, keyed by card, path on the card, size and modification
 * time, so a file changed on its card counts as a new one. Open hands out a ledger once Prepare
 * has checked the schema version, switched to WAL and made sure the table can be read. The other
 * ledger methods then each run one prepared statement on that connection. CardRelativePath touches
 * no database and cuts a card's root off a path.
 */
#include "engine/import_ledger.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/sqlite_db.h"

namespace lumidrop {

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr int kOpenAttempts = 100;

// user_version is set in the same script as the table, so the transaction in Prepare commits both
// or neither. verified_at stays NULL until MarkVerified fills it.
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

}  // namespace

namespace {

// Brings an open file to the current schema in WAL mode; false with problem set. busy tells
// that another program held a lock past the busy timeout (two first starts at once).
bool Prepare(SqliteDb& db, std::string& problem, bool& busy) {
  const auto failed = [&db, &problem, &busy](std::string message) {
    problem = std::move(message);
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
    // becomes 5, which is SQLITE_BUSY.
    const int code = sqlite3_errcode(db.Handle()) & 0xff;
    busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    return false;
  };
  // A new, empty file reports version 0, so -1 means that no row came back. The inner block ends
  // the query before the journal mode is changed, which an unfinished read could block.
  int version = -1;
  {
    SqliteStatement query(db, "PRAGMA user_version");
    if (query.Step())
      version = static_cast<int>(query.Number(0));
  }
  if (version < 0)
    return failed(db.LastError());  // not a database, or damaged
  if (version > ImportLedger::kSchemaVersion) {
    // Waiting cannot cure a newer schema, so Open must not retry.
    busy = false;
    problem = "a newer version of Lumidrop wrote it (version " + std::to_string(version) + ")";
    return false;
  }
  std::string error;
  if (!db.Exec("PRAGMA journal_mode = WAL", error))
    return failed(error);
  // IMMEDIATE takes the write lock before the first change. If two programs both read version 0,
  // the second waits and then finds the table there, which IF NOT EXISTS accepts.
  if (version < ImportLedger::kSchemaVersion &&
      !db.Exec(std::string("BEGIN IMMEDIATE;") + kSchema + "COMMIT;", error)) {
    db.Exec("ROLLBACK", error);
    return failed(error);
  }
  // A damaged file can open and still fail here.
  SqliteStatement check(db, "SELECT count(*) FROM imported LIMIT 1");
  // count(*) gives one row even for an empty table, so a missing row means an error.
  if (!check.Step())
    return failed(db.LastError());
  return true;
}

}  // namespace

std::unique_ptr<ImportLedger> ImportLedger::Open(const std::string& path, std::string& problem) {
  // A lock that the busy timeout does not wait for (changing the journal mode while another
  // program does the same) is tried again for a while.
  for (int attempt = 0;; ++attempt) {
    std::unique_ptr<SqliteDb> db = SqliteDb::Open(path, problem);
    if (!db)
      return nullptr;
    sqlite3_busy_timeout(db->Handle(), kBusyTimeoutMs);
    bool busy = false;
    if (Prepare(*db, problem, busy))
      return std::unique_ptr<ImportLedger>(new ImportLedger(std::move(db)));
    // Errors other than a lock end the loop at once. With attempt counted from 0, a lasting lock
    // is given up after 101 tries.
    if (!busy || attempt >= kOpenAttempts)
      return nullptr;
    // The connection is closed before the pause, so it holds no lock while the other program
    // finishes.
    db.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

ImportLedger::ImportLedger(std::unique_ptr<SqliteDb> db) : db_(std::move(db)) {}

ImportLedger::~ImportLedger() = default;

std::string ImportLedger::LastError() const {
  return db_->LastError();
}

bool ImportLedger::Record(const Row& row) {
  // Recording the same key again replaces the whole row. verified_at is not among the columns
  // given, so an earlier verification is cleared.
  SqliteStatement insert(*db_,
                         "INSERT OR REPLACE INTO imported (card, card_path, size, modified_ns, "
                         "sha256, save_path, backup_path, committed_at) VALUES (?,?,?,?,?,?,?,?)");
  insert.Bind(1, row.card)
      .Bind(2, row.cardPath)
      .Bind(3, static_cast<std::int64_t>(row.size))
      .Bind(4, row.modifiedNs);
  // An empty digest is stored as NULL, which Imported turns back into an empty string.
  row.sha256.empty() ? insert.BindNull(5) : insert.Bind(5, row.sha256);
  insert.Bind(6, row.savePath);
  row.backupPath.empty() ? insert.BindNull(7) : insert.Bind(7, row.backupPath);
  insert.Bind(8, row.committedAt);
  insert.Step();
  return insert.Done();
}

std::optional<std::string> ImportLedger::Imported(const std::string& card,
                                                  const std::string& cardPath, std::uint64_t size,
                                                  std::int64_t modifiedNs) {
  SqliteStatement query(*db_,
                        "SELECT coalesce(sha256, '') FROM imported WHERE card = ? AND "
                        "card_path = ? AND size = ? AND modified_ns = ?");
  query.Bind(1, card)
      .Bind(2, cardPath)
      .Bind(3, static_cast<std::int64_t>(size))
      .Bind(4, modifiedNs);
  // An empty string therefore means imported without a digest, while nullopt means no matching
  // row, or a query that failed.
  if (query.Step())
    return query.Text(0);
  return std::nullopt;
}

bool ImportLedger::MarkVerified(const std::string& card, const std::string& cardPath,
                                std::uint64_t size, std::int64_t modifiedNs, std::int64_t at) {
  SqliteStatement update(*db_,
                         "UPDATE imported SET verified_at = ? WHERE card = ? AND card_path = ? "
                         "AND size = ? AND modified_ns = ?");
  update.Bind(1, at)
      .Bind(2, card)
      .Bind(3, cardPath)
      .Bind(4, static_cast<std::int64_t>(size))
      .Bind(5, modifiedNs);
  // An UPDATE that matches no row still completes, so success does not prove that the file was
  // recorded.
  update.Step();
  return update.Done();
}

int ImportLedger::Forget(const std::string& card) {
  SqliteStatement remove(*db_, "DELETE FROM imported WHERE card = ?");
  remove.Bind(1, card);
  remove.Step();
  // The count is 0 when the card had no rows; -1 is kept for a failed statement.
  return remove.Done() ? sqlite3_changes(db_->Handle()) : -1;
}

std::string CardRelativePath(const CardIdentity& card, const std::string& given) {
  // The walk's paths are as the folder was given (relative, through links); the card's root is
  // the real folder.
  std::error_code ec;
  // weakly_canonical also accepts a path whose last parts do not exist. If it fails, the path is
  // used as given.
  const std::filesystem::path real = std::filesystem::weakly_canonical(given, ec);
  const std::string path = ec ? given : real.string();
  std::string root = card.root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root == "/")
    return path.size() > 1 ? path.substr(1) : path;
  // The slash check keeps a sibling folder out: with root /media/card, /media/card/DCIM/a.jpg
  // gives DCIM/a.jpg, but /media/card2/a.jpg comes back whole.
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
      path[root.size()] == '/')
    return path.substr(root.size() + 1);
  return path;
}

}  // namespace lumidrop
