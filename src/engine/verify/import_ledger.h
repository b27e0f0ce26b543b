#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/card_identity.h"

namespace lumidrop {

class SqliteDb;

// The ledger of imports: a row per file an import committed, by the card it came from and its
// path there, size and time, with the SHA-256 of its bytes, where it went, when it was
// committed and when its copy was read back equal. One SQLite file (WAL, a busy timeout: two
// imports at once, tray and command line, wait for each other a few seconds at most), created
// and migrated by its user_version; a file whose schema is not exactly a ledger's is not used.
// Nothing throws: a ledger that cannot be used is not opened, and the import goes on without it.
//
// Rows are written in batches, one transaction for kBatchRows rows or kBatchSeconds, and
// whatever is left when the run flushes it, with WAL's NORMAL synchronisation: no disk flush
// per file. A row is only ever written after its copy was committed; a power cut may lose the
// last rows, which only offers those files again.
class ImportLedger {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr size_t kBatchRows = 256;
  static constexpr int kBatchSeconds = 1;

  // Nothing when the file cannot be opened, is damaged or is of a newer version; problem says
  // why.
  static std::unique_ptr<ImportLedger> Open(const std::string& path, std::string& problem);
  ~ImportLedger();
  ImportLedger(const ImportLedger&) = delete;
  ImportLedger& operator=(const ImportLedger&) = delete;

  struct Row {
    std::string card, cardPath;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::string sha256, savePath, backupPath;
    std::int64_t committedAt = 0;
  };
  // Takes a row into the current batch, writing the batch when it is full or old enough; false
  // when a batch could not be written (a full disk, a lock held too long).
  [[nodiscard]] bool Record(Row row);
  // Writes the rows taken and not yet written; false when they could not be.
  [[nodiscard]] bool Flush();
  // The digest recorded for this card file with this size and time; nothing when it was never
  // imported as it is, or when the ledger could not be read (LookupFailed then tells).
  std::optional<std::string> Imported(const std::string& card, const std::string& cardPath,
                                      std::uint64_t size, std::int64_t modifiedNs);
  // The whole row of this card file with this size and time (where it went, when); nothing as
  // with Imported.
  std::optional<Row> Find(const std::string& card, const std::string& cardPath, std::uint64_t size,
                          std::int64_t modifiedNs);
  bool MarkVerified(const std::string& card, const std::string& cardPath, std::uint64_t size,
                    std::int64_t modifiedNs, std::int64_t at);
  // Forgets every row of a card; the number forgotten, -1 on an error.
  int Forget(const std::string& card);
  std::string LastError() const;
  // Whether a lookup failed (a lock held past the busy wait, damage found late).
  bool LookupFailed() const { return failed_; }

 private:
  explicit ImportLedger(std::unique_ptr<SqliteDb> db);
  std::unique_ptr<SqliteDb> db_;
  bool failed_ = false;
  std::vector<Row> pending_;
  std::string flushError_;  // why the last batch could not be written
  std::chrono::steady_clock::time_point batchStarted_;
};

}  // namespace lumidrop
