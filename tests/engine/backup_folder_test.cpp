#include "engine/verify/backup_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/disk_read_back.h"
#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "engine/run/transfer_run.h"
#include "engine/verify/certificate_check.h"
#include "engine/verify/source_deletion.h"
#include "support/card_run.h"
#include "support/recording_transfer_ui.h"
#include "support/test_pictures.h"
#include "support/tmpfs_mount.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using Census = std::map<std::string, std::vector<std::uint8_t>>;

// Every file below root by its relative path, the certificates' folder left out.
Census CensusOf(const fs::path& root) {
  Census files;
  if (!fs::exists(root))
    return files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory() && it->path().filename() == ".lumidrop") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file())
      files[fs::relative(it->path(), root).string()] = testing::ReadBytes(it->path());
  }
  return files;
}

class BackupFolderTest : public testing::CardRunTest {
 public:
  BackupFolderTest() : CardRunTest("DCIM") {
    job.Params.BackupDir = dir.str() + "/backup";
    job.Params.DirTransfer = 1;
    job.Params.ChangeFilename = 1;
    job.Params.AutoRotate = 1;
    job.WriteCertificate = true;
  }
  void Picture(const std::string& relative, int second, unsigned orientation = 1, int seed = 0) {
    testing::ExifFields f{true, "Canon", "IXY", orientation,
                          "2006:01:02 03:04:0" + std::to_string(second)};
    fs::create_directories(fs::path(card() + "/" + relative).parent_path());
    testing::WriteBytes(card() + "/" + relative,
                        testing::MakeJpeg(64, 48, &f, seed ? seed : second));
  }
};

// The backup folder receives what the save folder does, turned pictures and a collision's
// numbered names included, certified on its own; a second import fills a backup folder that
// lacks what the save folder holds; the sources go only once both copies read back equal.
TEST_F(BackupFolderTest, HoldsWhatTheSaveFolderHoldsAndBothCopiesAreReadBack) {
  Picture("100CANON/IMG_0001.JPG", 1, 6);
  Picture("100CANON/IMG_0002.JPG", 2);
  Picture("101CANON/IMG_0003.JPG", 2, 1, 7);  // same second, other bytes: numbered
  Run();
  ASSERT_EQ(job.Progress.RunFailed, 0) << ::testing::PrintToString(job.Log.Lines());
  EXPECT_EQ(job.Progress.BackedUpCount, 3);
  const Census saved = CensusOf(job.Params.SaveDir);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_TRUE(saved.count("2006/2006-01-02_03-04-02_00.JPG"));
  EXPECT_EQ(CensusOf(job.Params.BackupDir), saved);
  EXPECT_TRUE(Logged("3 中 3 のファイルをバックアップしました."));
  ASSERT_FALSE(job.BackupCertificatePath.empty());
  const CertificateCheck check = CheckCertificates(job.Params.BackupDir);
  EXPECT_TRUE(check.AllMatch());
  EXPECT_EQ(check.checked, 3);

  // A backup folder that lost its files gets them again from a run that finds them saved.
  fs::remove_all(job.Params.BackupDir);
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 0);
  EXPECT_EQ(CensusOf(job.Params.BackupDir), saved);
  EXPECT_EQ(DeleteSourceFiles(job, card()), 3);
  EXPECT_EQ(CensusOf(card()).size(), 0u);
}

// Reads every copy back as the system does, except the backup's: they fail.
class FailingBackupReadBack : public DiskReadBack {
 public:
  explicit FailingBackupReadBack(std::string backupDir) : backupDir_(std::move(backupDir)) {}
  std::error_code OpenFromDisk(const std::string& path, UniqueFd& fd) override {
    if (path.compare(0, backupDir_.size(), backupDir_) == 0)
      return std::make_error_code(std::errc::io_error);
    return SystemDiskReadBack().OpenFromDisk(path, fd);
  }

 private:
  std::string backupDir_;
};

TEST_F(BackupFolderTest, ASourceWhoseBackupDoesNotReadBackStays) {
  Picture("100CANON/IMG_0001.JPG", 1);
  FailingBackupReadBack readBack(job.Params.BackupDir);
  job.ReadBack = &readBack;
  Run();
  ASSERT_EQ(job.Progress.RunFailed, 0);
  EXPECT_EQ(DeleteSourceFiles(job, card()), 0);
  EXPECT_EQ(job.Progress.KeptUnverifiedCount, 1);
  EXPECT_TRUE(fs::exists(card() + "/100CANON/IMG_0001.JPG"));
}

// A backup that cannot be made keeps its source and fails the run, with a line that says why;
// the save folder's copies are made all the same.
TEST_F(BackupFolderTest, ABackupThatCannotBeMadeFailsTheRunAndKeepsItsSource) {
  struct Case {
    const char* what;
    std::function<void(BackupFolderTest&)> arrange;
    std::string line;
    int backedUp;
  };
  const std::vector<Case> cases = {
      {"a name the backup holds with other bytes",
       [](BackupFolderTest& t) {
         fs::create_directories(t.job.Params.BackupDir + "/2006");
         testing::WriteText(t.job.Params.BackupDir + "/2006/2006-01-02_03-04-01.JPG", "other");
       },
       "バックアップ先に内容の異なる同名ファイルがあるため、バックアップしませんでした. [ " +
           dir.str() + "/backup/2006/2006-01-02_03-04-01.JPG ]",
       1},
      {"a backup folder inside the save folder",
       [](BackupFolderTest& t) { t.job.Params.BackupDir = t.job.Params.SaveDir + "/copy"; },
       "バックアップ先が保存先と重なっているため、バックアップできません.", 0},
      {"a backup folder that cannot be made",
       [](BackupFolderTest& t) {
         testing::WriteText(t.dir.str() + "/file", "x");
         t.job.Params.BackupDir = t.dir.str() + "/file/backup";
       },
       "バックアップ先のディレクトリの作成に失敗しました. [ " + dir.str() + "/file/backup ]", 0},
  };
  Picture("100CANON/IMG_0001.JPG", 1);
  Picture("100CANON/IMG_0002.JPG", 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(job.Params.SaveDir);
    fs::remove_all(dir.str() + "/backup");
    job.Params.BackupDir = dir.str() + "/backup";
    c.arrange(*this);
    Run();
    EXPECT_EQ(job.Progress.RunFailed, 1);
    EXPECT_EQ(job.Progress.TransferredCount, 2);
    EXPECT_EQ(job.Progress.BackedUpCount, c.backedUp);
    EXPECT_EQ(job.Progress.BackupFailedCount, 2 - c.backedUp);
    EXPECT_TRUE(Logged(c.line));
    EXPECT_FALSE(job.Ledger.SafeToDelete.count(card() + "/100CANON/IMG_0001.JPG"));
  }
}

// A backup disk that fills midway: every card file whose second copy is missing or short stays
// on the card; the ones that went are whole in both folders.
TEST_F(BackupFolderTest, ABackupDiskThatFillsKeepsEveryCardFileWithoutItsSecondCopy) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a small disk";
  testing::TmpfsMount disk(job.Params.BackupDir, "size=256k");
  ASSERT_TRUE(disk.ok());
  job.Params.ChangeFilename = 0;
  job.Params.DirTransfer = 0;
  job.Params.AutoRotate = 0;
  fs::create_directories(card() + "/100CANON");
  for (int i = 0; i < 8; ++i) {
    std::vector<std::uint8_t> bytes(70 * 1024);
    for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<std::uint8_t>(b * 31 + i);
    testing::WriteBytes(card() + "/100CANON/IMG_000" + std::to_string(i) + ".JPG", bytes);
  }
  const Census before = CensusOf(card());
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 8);
  EXPECT_EQ(job.Progress.RunFailed, 1);
  EXPECT_GT(job.Progress.BackupFailedCount, 0);
  EXPECT_GT(job.Progress.BackedUpCount, 0);
  DeleteSourceFiles(job, card());

  const Census left = CensusOf(card());
  const Census saved = CensusOf(job.Params.SaveDir);
  const Census backedUp = CensusOf(job.Params.BackupDir);
  EXPECT_FALSE(left.empty());
  EXPECT_LT(left.size(), before.size());
  for (const auto& [path, bytes] : before) {
    if (left.count(path)) {
      EXPECT_EQ(left.at(path), bytes) << path;
      continue;
    }
    const std::string name = fs::path(path).filename().string();
    ASSERT_TRUE(saved.count(name) && backedUp.count(name)) << path;
    EXPECT_EQ(saved.at(name), bytes) << path;
    EXPECT_EQ(backedUp.at(name), bytes) << path;
  }
}

}  // namespace
}  // namespace lumidrop
