/*
 * Runs the real importer as a child process on made-up cards and checks what reaches the save
 * folder, what stays on the card and how the record of imports fares. The fixture points the home,
 * config and data variables into one temporary folder, so the ledger lasts from one run to the
 * next within a test and is not shared between tests. Pictures are told apart by the second they
 * were taken, which gives both their name on the card and their expected path at the destination.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "base/sqlite_db.h"
#include "support/child_process.h"
#include "support/test_pictures.h"
#include "support/tmpfs_mount.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// lumidrop-import with the user's ledger of imports (imports.sqlite in the data folder).
class LedgerCliTest : public ::testing::Test {
 protected:
  std::string Card(const std::string& name = "card") const { return dir.str() + "/" + name; }
  std::string save() const { return dir.str() + "/save"; }
  // Has to agree with the XDG_DATA_HOME that Import sets, as the tests open, damage and shut off
  // the ledger at this path.
  std::string LedgerPath() const { return dir.str() + "/data/Quillet/Lumidrop/imports.sqlite"; }
  // The binary goes in front of the arguments. TZ is fixed so that the times in saved names do not
  // depend on the machine.
  testing::ProcessResult Import(std::vector<std::string> args) {
    args.insert(args.begin(), LUMIDROP_IMPORT_BINARY);
    const std::map<std::string, std::string> env = {{"HOME", dir.str() + "/home"},
                                                    {"XDG_CONFIG_HOME", dir.str() + "/config"},
                                                    {"XDG_DATA_HOME", dir.str() + "/data"},
                                                    {"TZ", "UTC"}};
    return testing::RunProcess(args, env, dir.str());
  }
  // The second gives both the file number and the EXIF time: 4 makes IMG_1004.JPG, taken at
  // 03:04:04. It has to stay within 0 to 59 to be a valid time.
  void Picture(const std::string& card, int second) {
    testing::ExifFields f{
        true, "Canon", "Canon PowerShot A85", 1,
        "2006:01:02 03:04:" + std::string(second < 10 ? "0" : "") + std::to_string(second)};
    fs::create_directories(card + "/DCIM");
    testing::WriteBytes(card + "/DCIM/IMG_" + std::to_string(1000 + second) + ".JPG",
                        testing::MakeJpeg(32, 32, &f, second));
  }
  // The path a picture gets directly under save() with sorting and renaming left at their
  // defaults: Saved(2) ends in 2006-01-02_03-04-02.JPG.
  std::string Saved(int second) const {
    return save() + "/2006年/2006年01月/2006-01-02/2006-01-02_03-04-" + (second < 10 ? "0" : "") +
           std::to_string(second) + ".JPG";
  }

  testing::TempDir dir;
};

TEST_F(LedgerCliTest, OnlyNewFilesSkipsACulledOneTakesANewOneAndForgetsACard) {
  for (int s = 1; s <= 3; ++s) Picture(Card(), s);
  ASSERT_EQ(Import({"--save-dir", save(), "--min-size", "0", Card()}).status, 0);
  fs::remove(Saved(2));  // culled at the destination
  Picture(Card(), 4);    // shot since

  // Deletion asked for: what the ledger skips stays on the card, the new file goes.
  const auto again =
      Import({"--save-dir", save(), "--min-size", "0", "--new-only", "1", "--delete", "2", Card()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("スキップ：取り込み済み  " + Card() + "/DCIM/IMG_1002.JPG"),
            std::string::npos)
      << again.out;
  // The file is missing at the destination and still does not come back: the ledger decides what
  // is new, not the save folder.
  EXPECT_FALSE(fs::exists(Saved(2)));
  EXPECT_TRUE(fs::exists(Saved(4)));
  EXPECT_TRUE(fs::exists(Card() + "/DCIM/IMG_1002.JPG"));
  EXPECT_FALSE(fs::exists(Card() + "/DCIM/IMG_1004.JPG"));

  // Four records go: three from the first run and IMG_1004 from the second.
  const auto forget = Import({"--forget-card", Card()});
  ASSERT_EQ(forget.status, 0) << forget.err;
  EXPECT_NE(forget.out.find("取り込みの記録から 4 件を消しました"), std::string::npos)
      << forget.out;
  // With its record gone, IMG_1002 counts as new again, and it is still on the card because the
  // skip kept it from deletion.
  ASSERT_EQ(Import({"--save-dir", save(), "--min-size", "0", "--new-only", "1", Card()}).status, 0);
  EXPECT_TRUE(fs::exists(Saved(2)));
}

// The two cards hold files of the same names and times and go to separate save folders, so the
// ledger is what the two runs share.
TEST_F(LedgerCliTest, TwoImportsAtOnceLeaveTheLedgerWhole) {
  for (int s = 0; s < 40; ++s) {
    Picture(Card("a"), s);
    Picture(Card("b"), s);
  }
  testing::ProcessResult results[2];
  // Each run writes its own element of results, and the join comes before either is read.
  std::thread first([&] {
    results[0] = Import({"--save-dir", save() + "/a", "--min-size", "0", Card("a")});
  });
  results[1] = Import({"--save-dir", save() + "/b", "--min-size", "0", Card("b")});
  first.join();
  for (const auto& result : results) {
    EXPECT_EQ(result.status, 0);
    // A ledger that cannot be used leaves the status at 0 and shows only on standard error, so the
    // status alone would not prove this.
    EXPECT_EQ(result.err, "") << "both used the ledger";
  }
  std::string error;
  auto db = SqliteDb::Open(LedgerPath(), error);
  ASSERT_TRUE(db) << error;
  SqliteStatement check(*db, "PRAGMA integrity_check");
  ASSERT_TRUE(check.Step());
  EXPECT_EQ(check.Text(0), "ok");
  // Two cards of 40 pictures make 80 rows; fewer would mean lost writes or same-named files of the
  // two cards taken for one.
  SqliteStatement rows(*db, "SELECT count(*), count(DISTINCT card) FROM imported");
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.Number(0), 80);
  EXPECT_EQ(rows.Number(1), 2);
}

TEST_F(LedgerCliTest, ADamagedLedgerOrAReadOnlyDataFolderIsAMessageAndTheImportGoesOn) {
  Picture(Card(), 1);
  fs::create_directories(fs::path(LedgerPath()).parent_path());
  // These bytes lack the header every SQLite file begins with, so the file exists but cannot be
  // read as a database.
  testing::WriteText(LedgerPath(), std::string(8192, '\x7f'));
  const auto damaged = Import({"--save-dir", save(), "--min-size", "0", Card()});
  EXPECT_EQ(damaged.status, 0);
  EXPECT_NE(damaged.err.find("取り込みの記録を使えません (" + LedgerPath() + ")"),
            std::string::npos)
      << damaged.err;
  EXPECT_TRUE(fs::exists(Saved(1)));

  // Clears the damaged file away, so that the next message can come only from the read-only
  // folder.
  fs::remove_all(dir.str() + "/data");
  fs::create_directories(fs::path(LedgerPath()).parent_path());
  testing::TmpfsMount readOnly(fs::path(LedgerPath()).parent_path().string(), "size=1m");
  // A read-only mount refuses root as well, which permission bits would not.
  if (!readOnly.ok() || !readOnly.MakeReadOnly())
    GTEST_SKIP() << "needs root to mount a read-only folder";
  // Removed so that the last check can be met only by the import that follows.
  fs::remove(Saved(1));
  const auto unwritable = Import({"--save-dir", save(), "--min-size", "0", Card()});
  EXPECT_EQ(unwritable.status, 0);
  EXPECT_NE(unwritable.err.find("取り込みの記録を使えません"), std::string::npos) << unwritable.err;
  EXPECT_TRUE(fs::exists(Saved(1)));
}

}  // namespace
}  // namespace lumidrop
