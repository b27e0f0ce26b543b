// The transfer run against a vanishing card, awkward names, paths beyond the system's limit and
// damaged pictures: it keeps going, reports, and never leaves a half-written file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "engine/run/transfer_run.h"
#include "engine/verify/source_deletion.h"
#include "support/card_run.h"
#include "support/recording_transfer_ui.h"
#include "support/test_pictures.h"
#include "support/tmpfs_mount.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using testing::ExifFields;

// Fixture for runs that meet a fault. It takes job, ui and the card and save folders from
// CardRunTest, and each test damages the card before or during Run() and then reads the counts,
// the errors and what lies in the save folder.
class TransferFaultsTest : public testing::CardRunTest {
 protected:
  // The save folder must exist from the start: ExpectNoTemporaryFiles walks it, and the directory
  // iterator throws on a folder that is missing.
  TransferFaultsTest() {
    fs::create_directories(save());
    job.Params.Exts = "JPG,MOV";
  }
  std::string source() const { return card(); }
  // No hidden temporary file anywhere under the save folder.
  void ExpectNoTemporaryFiles() {
    // A leading dot is the whole test, so a picture whose own name starts with a dot would also
    // fail here.
    for (const auto& entry : fs::recursive_directory_iterator(save()))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
};

TEST_F(TransferFaultsTest, CardPulledOutDuringTheRunEndsCalmlyAndNothingIsDeleted) {
  for (int i = 0; i < 5; ++i) {
    // The seconds run from 00 to 04, so each picture gets a date name of its own.
    ExifFields f{true, "Canon", "IXY", 1, "2006:01:02 03:04:0" + std::to_string(i)};
    testing::WriteBytes(source() + "/IMG_" + std::to_string(i) + ".JPG",
                        testing::MakeJpeg(32, 32, &f, i));
  }
  job.Params.DirTransfer = 1;
  job.Params.ChangeFilename = 1;
  // The transfer line is logged before the copy's result, so removing the card here strikes while
  // the first file is in hand.
  job.Log.SetObserver([&](const std::string& line) {
    if (line.rfind("ファイル転送", 0) == 0)
      testing::RemoveTree(source());
  });
  Run();
  EXPECT_EQ(job.Progress.Finished, 1);
  // The file in hand may still get through or may fail; both are accepted, but no second file can
  // follow.
  EXPECT_LE(job.Progress.TransferredCount, 1);
  // Even if one copy succeeded, the deletion must report nothing deleted.
  EXPECT_EQ(DeleteSourceFiles(job, source()), 0);
  ExpectNoTemporaryFiles();
}

TEST_F(TransferFaultsTest, AwkwardNamesAreCarriedOverAsTheyAre) {
  // The long name is 251 + 4 = 255 bytes, the usual limit for one name on Linux, so a temporary
  // name made by lengthening it would not fit.
  const std::vector<std::string> names = {
      "\xff\xfe\x80.JPG", "new\nline.JPG", " blank .JPG", "-rf.JPG", std::string(251, 'n') + ".JPG",
      "写真 (1).JPG"};
  // Each file contains its own name, so a copy that landed under another file's name fails the
  // comparison below.
  for (const auto& name : names) testing::WriteText(source() + "/" + name, "picture " + name);
  job.Params.DirTransfer = 0;
  job.Params.ChangeFilename = 0;
  Run();
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_EQ(job.Progress.TransferredCount, static_cast<int>(names.size()));
  for (const auto& name : names) {
    const auto copy = testing::ReadBytes(save() + "/" + name);
    EXPECT_EQ(std::string(copy.begin(), copy.end()), "picture " + name);
  }
  EXPECT_EQ(job.Ledger.SafeToDelete.size(), names.size());
  EXPECT_EQ(DeleteSourceFiles(job, source()), static_cast<int>(names.size()));
}

TEST_F(TransferFaultsTest, FoldersBeyondThePathLimitArePassedOver) {
  testing::WriteText(source() + "/IMG_TOP.JPG", "top");
  // 20 levels of 250-byte names: more than 4096 bytes of path, built relative to each level.
  int fd = ::open(source().c_str(), O_RDONLY | O_DIRECTORY);
  // Each folder is made and opened relative to its parent, because the full path could not be
  // passed to the system: 20 levels of 251 bytes with the separator come to 5020. The parent is
  // closed once its child is open.
  for (int level = 0; level < 20; ++level) {
    const std::string name = std::string(249, 'd') + std::to_string(level % 10);
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  const int file = ::openat(fd, "IMG_DEEP.JPG", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, "deep", 4), 4);
  ::close(file);
  ::close(fd);
  job.Params.DirTransfer = 0;
  job.Params.ChangeFilename = 0;
  Run();
  EXPECT_TRUE(fs::exists(save() + "/IMG_TOP.JPG"));
  EXPECT_EQ(job.Progress.RunFailed, 0);
  // Error 2 must be among the errors, while the run itself does not count as failed and the
  // reachable picture is still copied.
  EXPECT_NE(std::find(ui.errors.begin(), ui.errors.end(), 2), ui.errors.end());
  testing::RemoveTree(source());
}

TEST_F(TransferFaultsTest, DamagedPicturesAreNamedCopiedOrRefusedButNeverHalfWritten) {
  ExifFields turned{false, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  auto truncated = testing::MakeJpeg(256, 256, &turned);
  truncated.resize(truncated.size() / 2);
  auto headOnly = testing::MakeJpeg(64, 64, &turned, 1);
  headOnly.resize(200);
  // An EXIF block whose Make points far beyond the file.
  std::vector<std::uint8_t> wild = {
      0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x20, 'E',  'x', 'i', 'f', 0, 0, 'I', 'I',  42,   0, 8,
      0,    0,    0,    1,    0,    0x0F, 0x01, 2,   0,   40,  0, 0, 0,   0xF0, 0xFF, 0, 0};
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
      {"EMPTY.JPG", {}},
      {"TRUNC.JPG", truncated},
      {"HEAD.JPG", headOnly},
      {"WILD.JPG", wild},
      {"GARBAGE.JPG", std::vector<std::uint8_t>(5000, 0xFF)}};
  job.Params.DirTransfer = 1;
  job.Params.ChangeFilename = 1;
  job.Params.AutoRotate = 1;
  // Each file gets a run alone on an emptied card with the errors cleared, so the expected count
  // of 1 belongs to that file.
  for (const auto& [name, bytes] : files) {
    fs::remove_all(source());
    fs::create_directories(source());
    testing::WriteBytes(source() + "/" + name, bytes);
    ui.errors.clear();
    Run();
    EXPECT_EQ(job.Progress.Finished, 1) << name;
    EXPECT_EQ(job.Progress.ProcessedCount, 1) << name;
    // Either no error or a single 5 is accepted. The errors 6 and 3 that follow a 5 when a failed
    // copy ends a run would fail here.
    EXPECT_TRUE(ui.errors.empty() || ui.errors == std::vector<int>{5}) << name;
    ExpectNoTemporaryFiles();
  }
}

}  // namespace
}  // namespace lumidrop
