/*
 * Checks the ledger of imported files, an SQLite database whose rows are recorded by card and
 * path, looked up with size and modification time, and forgotten a card at a time.
 * ImportLedger::Open gives no ledger and a reason in its second argument when it refuses a file. A
 * plain SqliteDb connection to the same file serves to alter it, hold a lock on it or count the
 * rows really written. Record may only take a row into the current batch, so a test that needs it
 * on disk must fill the batch, flush, look a row up or close the ledger.
 */
#include "engine/verify/import_ledger.h"

#include <gtest/gtest.h>

#include "base/sqlite_db.h"
#include "support/child_process.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

// Builds a row with a fixed time and digest, so that a lookup can repeat the same constants.
// modifiedNs counts nanoseconds and committedAt seconds: both name the same moment.
ImportLedger::Row Row(const std::string& card, const std::string& path, std::uint64_t size) {
  ImportLedger::Row row;
  row.card = card;
  row.cardPath = path;
  row.size = size;
  row.modifiedNs = 1'700'000'000'000'000'000;
  row.sha256 = std::string(64, 'a');
  row.savePath = "/save/" + path;
  row.committedAt = 1'700'000'000;
  return row;
}

TEST(ImportLedger, RemembersEachCardsFilesBySizeAndTimeAndForgetsACard) {
  testing::TempDir dir;
  const std::string path = (dir / "imports.sqlite").string();
  std::string problem;
  auto ledger = ImportLedger::Open(path, problem);
  ASSERT_TRUE(ledger) << problem;
  EXPECT_TRUE(ledger->Record(Row("uuid:1234-ABCD", "DCIM/100CANON/IMG_0001.JPG", 100)));
  EXPECT_TRUE(ledger->Record(Row("uuid:1234-ABCD", "DCIM/100CANON/IMG_0002.JPG", 200)));
  // Same path, size and time on another card: the rows must stay apart, as the Forget below may
  // remove only the first card's.
  EXPECT_TRUE(ledger->Record(Row("uuid:9999-0000", "DCIM/100CANON/IMG_0001.JPG", 100)));
  const std::int64_t when = 1'700'000'000'000'000'000;
  EXPECT_EQ(ledger->Imported("uuid:1234-ABCD", "DCIM/100CANON/IMG_0001.JPG", 100, when),
            std::string(64, 'a'));
  // One byte more, or one nanosecond later, makes it another file under the same name, which must
  // not pass for imported.
  EXPECT_FALSE(ledger->Imported("uuid:1234-ABCD", "DCIM/100CANON/IMG_0001.JPG", 101, when));
  EXPECT_FALSE(ledger->Imported("uuid:1234-ABCD", "DCIM/100CANON/IMG_0001.JPG", 100, when + 1));
  EXPECT_TRUE(ledger->MarkVerified("uuid:1234-ABCD", "DCIM/100CANON/IMG_0001.JPG", 100, when, 5));
  // Forget returns the number of rows removed, here the two of this card.
  EXPECT_EQ(ledger->Forget("uuid:1234-ABCD"), 2);
  EXPECT_FALSE(ledger->Imported("uuid:1234-ABCD", "DCIM/100CANON/IMG_0002.JPG", 200, when));
  EXPECT_TRUE(ledger->Imported("uuid:9999-0000", "DCIM/100CANON/IMG_0001.JPG", 100, when));
  ledger.reset();
  // Opened again: the same rows, the same schema, not created twice.
  ledger = ImportLedger::Open(path, problem);
  ASSERT_TRUE(ledger) << problem;
  EXPECT_TRUE(ledger->Imported("uuid:9999-0000", "DCIM/100CANON/IMG_0001.JPG", 100, when));
}

TEST(ImportLedger, ADamagedOrNewerOrUnwritableFileIsRefusedWithAReason) {
  testing::TempDir dir;
  std::string problem;
  // 4096 times the letter x is no SQLite database, as the file header is missing.
  testing::WriteText(dir / "damaged.sqlite", std::string(4096, 'x'));
  EXPECT_FALSE(ImportLedger::Open((dir / "damaged.sqlite").string(), problem));
  EXPECT_FALSE(problem.empty());

  {
    std::string error;
    auto db = SqliteDb::Open((dir / "newer.sqlite").string(), error);
    // user_version is a number that SQLite keeps in the file for the application's own use. The
    // inner scope closes this connection before the ledger is opened.
    ASSERT_TRUE(db && db->Exec("PRAGMA user_version = 99", error)) << error;
  }
  problem.clear();
  EXPECT_FALSE(ImportLedger::Open((dir / "newer.sqlite").string(), problem));
  EXPECT_NE(problem.find("newer version"), std::string::npos) << problem;

  // A regular file stands where the folder should be, so no database can be opened or created
  // below it.
  testing::WriteText(dir / "a-file", "not a folder");
  problem.clear();
  EXPECT_FALSE(ImportLedger::Open((dir / "a-file/imports.sqlite").string(), problem));
  EXPECT_FALSE(problem.empty());
}

// A file that holds more than a ledger's table (an endless view in its place, a trigger that
// never ends, a table of its own) is not used and not changed: its statements never run.
TEST(ImportLedger, AFileThatHoldsMoreThanALedgerIsLeftAsItIs) {
  // The recursion has no end condition, so whatever evaluates this query never finishes: a time
  // limit is enough to show that it was run.
  const std::string endless =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";
  const struct {
    const char* name;
    std::string sql;
  } cases[] = {
      {"view", "DROP TABLE imported; CREATE VIEW imported AS " + endless + ";"},
      {"trigger", "CREATE TRIGGER t AFTER INSERT ON imported BEGIN " + endless + "; END;"},
      {"table", "CREATE TABLE other (x);"},
      {"column", "ALTER TABLE imported ADD COLUMN extra TEXT DEFAULT 'x';"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string path = (dir / "imports.sqlite").string();
    std::string problem;
    // Creates a proper ledger and closes it at once, so that each case alters a file with the real
    // table in it.
    ASSERT_TRUE(ImportLedger::Open(path, problem)) << problem;
    {
      std::string error;
      auto db = SqliteDb::Open(path, error);
      ASSERT_TRUE(db && db->Exec(c.sql, error)) << error;
    }
    // Taken after the alteration, so the comparison at the end shows whether the refused opening
    // wrote anything.
    const auto before = testing::ReadBytes(path);
    // The opening runs in a child process that exits with 0 only if the file was refused for the
    // expected reason. Should the endless query run after all, the limit of 5 CPU seconds fails
    // the test instead of hanging it.
    EXPECT_TRUE(testing::EndsWithinCpuSeconds(
        [&] {
          std::string why;
          auto ledger = ImportLedger::Open(path, why);
          ::_exit(!ledger && why.find("no ledger") != std::string::npos ? 0 : 1);
        },
        5));
    EXPECT_EQ(testing::ReadBytes(path), before);
  }
}

// A ledger that another program holds is waited for a few seconds, then given up: at its
// opening when it cannot even be read, at a write when it cannot be written.
TEST(ImportLedger, ALedgerHeldByAnotherProgramIsWaitedForBriefly) {
  testing::TempDir dir;
  const std::string path = (dir / "imports.sqlite").string();
  std::string problem, error;
  auto ledger = ImportLedger::Open(path, problem);
  ASSERT_TRUE(ledger) << problem;

  auto writer = SqliteDb::Open(path, error);
  // BEGIN IMMEDIATE takes the write lock. Record still succeeds because it only takes the row into
  // the batch; the failure shows at Flush.
  ASSERT_TRUE(writer && writer->Exec("BEGIN IMMEDIATE", error)) << error;
  EXPECT_TRUE(ledger->Record(Row("uuid:1", "DCIM/IMG_0001.JPG", 1)));
  EXPECT_FALSE(ledger->Flush());
  EXPECT_NE(ledger->LastError().find("locked"), std::string::npos) << ledger->LastError();
  ASSERT_TRUE(writer->Exec("ROLLBACK", error)) << error;
  EXPECT_TRUE(ledger->Record(Row("uuid:1", "DCIM/IMG_0001.JPG", 1)));
  EXPECT_TRUE(ledger->Flush());
  ledger.reset();

  // Exclusive locking keeps readers out as well, so the ledger cannot even be read at its opening.
  // WHERE 0 selects nothing, so the insert adds no row.
  ASSERT_TRUE(
      writer->Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                   "INSERT INTO imported SELECT * FROM imported WHERE 0;",
                   error))
      << error;
  EXPECT_FALSE(ImportLedger::Open(path, problem));
  EXPECT_NE(problem.find("another program"), std::string::npos) << problem;
}

// Rows are written a batch at a time (one transaction, no disk flush per file): another
// reader sees none of a batch until it is full or flushed, and a ledger closed with rows taken
// writes them.
TEST(ImportLedger, RowsAreWrittenInBatches) {
  testing::TempDir dir;
  const std::string path = (dir / "imports.sqlite").string();
  std::string problem, error;
  auto ledger = ImportLedger::Open(path, problem);
  ASSERT_TRUE(ledger) << problem;
  auto reader = SqliteDb::Open(path, error);
  ASSERT_TRUE(reader) << error;
  // Counts through a connection of its own, which sees committed rows only. A failed query gives
  // -1, so it cannot pass for an empty table.
  const auto rowsOnDisk = [&] {
    SqliteStatement count(*reader, "SELECT count(*) FROM imported");
    return count.Step() ? count.Number(0) : -1;
  };
  // Records the rows from "from" up to but not including "to". A failed ASSERT leaves only this
  // lambda, not the test; the row counts that follow would then be off.
  const auto record = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      ASSERT_TRUE(ledger->Record(Row("uuid:1", "DCIM/IMG_" + std::to_string(i) + ".JPG", 1)));
  };
  const int batch = static_cast<int>(ImportLedger::kBatchRows);
  record(0, batch - 1);
  EXPECT_EQ(rowsOnDisk(), 0);
  // Eleven more rows: the first completes the batch and is written with it, the other ten wait for
  // the Flush.
  record(batch - 1, batch + 10);
  EXPECT_EQ(rowsOnDisk(), batch);
  ASSERT_TRUE(ledger->Flush());
  EXPECT_EQ(rowsOnDisk(), batch + 10);
  // A lookup sees the rows taken, written first.
  record(batch + 10, batch + 11);
  EXPECT_TRUE(ledger->Imported("uuid:1", "DCIM/IMG_" + std::to_string(batch + 10) + ".JPG", 1,
                               1'700'000'000'000'000'000));
  // This row is still waiting when the ledger is destroyed, and has to be written then.
  record(batch + 11, batch + 12);
  ledger.reset();
  EXPECT_EQ(rowsOnDisk(), batch + 12);
}

TEST(CardRelativePath, PathsBelowTheCardsRootHoweverGiven) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "card/DCIM");
  // The root is canonical but the paths below are not, so both have to be brought to the same form
  // before one is cut from the other. The picture itself does not exist, which must not matter.
  const CardIdentity card{"path:x", std::filesystem::canonical(dir / "card").string(), false, {}};
  EXPECT_EQ(CardRelativePath(card, (dir / "card/DCIM/IMG_0001.JPG").string()), "DCIM/IMG_0001.JPG");
  EXPECT_EQ(CardRelativePath(card, (dir / "card/DCIM/../DCIM/IMG_0001.JPG").string()),
            "DCIM/IMG_0001.JPG");
  // This root is itself a separator, so cutting one more character after it would lose the "x".
  EXPECT_EQ(CardRelativePath(CardIdentity{"path:/", "/", false, {}}, "/x/y.JPG"), "x/y.JPG");
}

}  // namespace
}  // namespace lumidrop
