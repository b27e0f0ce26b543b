#include "engine/verify/source_deletion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "base/folder_listing.h"
#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "engine/run/transfer_run.h"
#include "support/card_run.h"
#include "support/recording_transfer_ui.h"
#include "support/test_pictures.h"
#include "support/tmpfs_mount.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

class SourceDeletionTest : public testing::CardRunTest {
 protected:
  SourceDeletionTest() : CardRunTest("DCIM") {
    job.Params.Exts = "JPG,MOV";
    job.Params.DirTransfer = 1;
    job.Params.ChangeFilename = 1;
  }
  void Picture(const std::string& relative, int second) {
    testing::ExifFields f{
        true, "Canon", "IXY", 1,
        "2006:01:02 03:04:" + std::string(second < 10 ? "0" : "") + std::to_string(second)};
    fs::create_directories(fs::path(card() + "/" + relative).parent_path());
    testing::WriteBytes(card() + "/" + relative, testing::MakeJpeg(128, 128, &f, second));
  }
  std::vector<std::string> LogAfter(size_t from) const {
    const auto& lines = job.Log.Lines();
    return std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end());
  }
};

TEST_F(SourceDeletionTest, TransferredPicturesGoAndFoldersStay) {
  for (int i = 0; i < 20; ++i) Picture("100CANON/IMG_" + std::to_string(1000 + i) + ".JPG", i);
  testing::WriteText(card() + "/100CANON/IMG_1000.THM", "index");
  testing::WriteBytes(card() + "/100CANON/SMALL.JPG", std::vector<std::uint8_t>(100, 1));
  Picture(".trash/IMG_0001.JPG", 30);
  job.Params.MinFileSize = 1;
  Run();
  ASSERT_EQ(job.Progress.TransferredCount, 20);
  const size_t summaryEnd = job.Log.Lines().size();

  // In the order the run copied them (name order), whatever order the folder lists them in.
  std::vector<std::string> order;
  for (int i = 0; i < 20; ++i) order.push_back("IMG_" + std::to_string(1000 + i) + ".JPG");
  EXPECT_EQ(DeleteSourceFiles(job, card()), 20);
  std::vector<std::string> expected;
  for (const auto& name : order) {
    expected.push_back("ファイルの削除  " + card() + "/100CANON/" + name);
    expected.push_back("ファイルを削除しました.");
  }
  EXPECT_EQ(LogAfter(summaryEnd), expected);
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(card()))
    left.push_back(fs::relative(e.path(), card()).string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".trash", ".trash/IMG_0001.JPG", "100CANON",
                                            "100CANON/IMG_1000.THM", "100CANON/SMALL.JPG"}));
}

TEST_F(SourceDeletionTest, OnlyFilesWhoseBytesAreSafelyAtTheDestinationGo) {
  Picture("A/IMG_0001.JPG", 1);
  Picture("B/IMG_0002.JPG", 2);
  Picture("B/IMG_0003.JPG", 3);
  std::vector<std::string> folders;
  FolderListing listing(card());
  for (FolderListing::Entry e; listing.Next(e);) folders.push_back(e.name);
  std::sort(folders.begin(), folders.end());  // the walk's order
  // While the second folder is walked, a new picture appears in the first one.
  const std::string late = card() + "/" + folders[0] + "/IMG_0009.JPG";
  job.Log.SetObserver([&](const std::string& line) {
    if (line.find("/" + folders[1] + "/") != std::string::npos && !fs::exists(late))
      Picture(folders[0] + "/IMG_0009.JPG", 9);
  });
  Run();
  ASSERT_EQ(job.Progress.TransferredCount, 3);
  ASSERT_TRUE(fs::exists(late));

  // After the first run: the late picture stays, and so does one changed since it was copied.
  testing::WriteText(card() + "/B/IMG_0003.JPG", "rewritten after the copy");
  EXPECT_EQ(DeleteSourceFiles(job, card()), 2);
  EXPECT_TRUE(fs::exists(late));
  EXPECT_TRUE(fs::exists(card() + "/B/IMG_0003.JPG"));
  EXPECT_FALSE(fs::exists(card() + "/A/IMG_0001.JPG"));
}

TEST_F(SourceDeletionTest, PicturesSkippedUnderAlwaysSkipStay) {
  Picture("IMG_0001.JPG", 1);
  Picture("IMG_0002.JPG", 2);
  Run();
  // Brought again under "always skip": every name exists, but nothing was compared.
  TransferJob again;
  again.Params = job.Params;
  again.Params.OverWrite = CollisionMode::kSkip;
  again.Ui = &ui;
  again.Progress.TotalCount = 2;
  RunTransfer(again);
  EXPECT_EQ(again.Progress.SkippedCount, 2);
  EXPECT_EQ(DeleteSourceFiles(again, card()), 0);
  EXPECT_EQ(again.Log.Lines().size(), 6u);
}

TEST_F(SourceDeletionTest, PicturesAlreadyThereUnderCompareModeMayGo) {
  Picture("IMG_0001.JPG", 1);
  Run();
  TransferJob again;
  again.Params = job.Params;
  again.Ui = &ui;
  again.Progress.TotalCount = 1;
  RunTransfer(again);
  EXPECT_EQ(again.Progress.SkippedCount, 1);
  EXPECT_EQ(DeleteSourceFiles(again, card()), 1);
}

// A stop (Ctrl-C, a termination signal) during the deletion ends it after the file in hand.
TEST_F(SourceDeletionTest, AStopDuringTheDeletionEndsItAfterTheFileInHand) {
  for (int i = 0; i < 6; ++i) Picture("100CANON/IMG_" + std::to_string(1000 + i) + ".JPG", i);
  Run();
  ASSERT_EQ(job.Progress.TransferredCount, 6);
  int asked = 0;
  job.StopRequested = [&asked] { return ++asked > 2; };
  EXPECT_EQ(DeleteSourceFiles(job, card()), 2);
  EXPECT_EQ(job.Log.Lines().back(), "処理がキャンセルされました.");
  EXPECT_EQ(std::distance(fs::directory_iterator(card() + "/100CANON"), fs::directory_iterator()),
            4);
}

// A link on the card is never followed, never copied, never deleted: not even one that points
// at a picture outside the card, or at a folder.
TEST_F(SourceDeletionTest, LinksOnTheCardAreNeitherCopiedNorDeleted) {
  Picture("100CANON/IMG_1000.JPG", 1);
  testing::WriteText(dir.str() + "/id_rsa", "-----BEGIN PRIVATE KEY-----");
  fs::create_directories(dir.str() + "/elsewhere/DCIM");
  testing::WriteBytes(dir.str() + "/elsewhere/DCIM/IMG_5000.JPG",
                      testing::MakeJpeg(32, 32, nullptr));
  fs::create_symlink(dir.str() + "/id_rsa", card() + "/100CANON/IMG_9999.JPG");
  fs::create_directory_symlink(dir.str() + "/elsewhere/DCIM", card() + "/101LINK");
  EXPECT_EQ(CountTargetFiles(card(), job.Params.Exts), 1);
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 1);
  std::vector<std::string> saved;
  for (const auto& entry : fs::recursive_directory_iterator(job.Params.SaveDir))
    if (entry.is_regular_file())
      saved.push_back(entry.path().filename().string());
  EXPECT_EQ(saved, std::vector<std::string>{"2006-01-02_03-04-01.JPG"});
  EXPECT_EQ(DeleteSourceFiles(job, card()), 1);
  EXPECT_TRUE(fs::is_symlink(card() + "/100CANON/IMG_9999.JPG"));
  EXPECT_TRUE(fs::exists(dir.str() + "/id_rsa"));
  EXPECT_TRUE(fs::exists(dir.str() + "/elsewhere/DCIM/IMG_5000.JPG"));
}

// Pictures to turn in the compare mode, imported twice: the second run finds each turned copy
// as the same picture (nothing numbered, nothing added) and may delete the sources; a source
// changed after its turn with its time put back (an in-place metadata editor) stays.
TEST_F(SourceDeletionTest, TurnedPicturesAreRecognisedAgainAndAChangedSourceStays) {
  job.Params.AutoRotate = 1;
  for (int i = 0; i < 4; ++i) {
    testing::ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:0" + std::to_string(i)};
    fs::create_directories(card() + "/100CANON");
    testing::WriteBytes(card() + "/100CANON/IMG_" + std::to_string(1000 + i) + ".JPG",
                        testing::MakeJpeg(64, 48, &f, i));
  }
  Run();
  ASSERT_EQ(job.Progress.TransferredCount, 4);
  std::map<std::string, std::vector<std::uint8_t>> saved;
  for (const auto& entry : fs::recursive_directory_iterator(job.Params.SaveDir))
    if (entry.is_regular_file())
      saved[entry.path().string()] = testing::ReadBytes(entry.path());

  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 0);
  EXPECT_EQ(job.Progress.SkippedCount, 4);
  std::map<std::string, std::vector<std::uint8_t>> again;
  for (const auto& entry : fs::recursive_directory_iterator(job.Params.SaveDir))
    if (entry.is_regular_file())
      again[entry.path().string()] = testing::ReadBytes(entry.path());
  EXPECT_TRUE(again == saved) << "no numbered duplicates";

  // One source is edited in place after the run, its size and time kept.
  const std::string edited = card() + "/100CANON/IMG_1002.JPG";
  struct stat st;
  ASSERT_EQ(::stat(edited.c_str(), &st), 0);
  auto bytes = testing::ReadBytes(edited);
  bytes[bytes.size() / 2] ^= 0x55;
  testing::WriteBytes(edited, bytes);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, edited.c_str(), times, 0), 0);

  EXPECT_EQ(DeleteSourceFiles(job, card()), 3);
  EXPECT_EQ(job.Progress.KeptUnverifiedCount, 1);
  EXPECT_TRUE(fs::exists(edited));
}

// Reads copies back from the medium as the system does, and counts them.
class CountingReadBack : public DiskReadBack {
 public:
  std::error_code OpenFromDisk(const std::string& path, UniqueFd& fd) override {
    ++count;
    return SystemDiskReadBack().OpenFromDisk(path, fd);
  }
  std::atomic<int> count{0};
};

// Copies are read back while the run goes on: the deletion reads none again, except a copy
// written since (here damaged with its time put back), which it reads again and keeps the
// source of.
TEST_F(SourceDeletionTest, CopiesAreReadBackDuringTheRunAndAgainOnlyWhenWrittenSince) {
  for (int i = 0; i < 6; ++i) Picture("100CANON/IMG_" + std::to_string(1000 + i) + ".JPG", i);
  CountingReadBack readBack;
  job.ReadBack = &readBack;
  Run();
  ASSERT_EQ(job.Progress.TransferredCount, 6);
  ASSERT_TRUE(job.Ledger.Verifier);
  job.Ledger.Verifier->Drain();
  EXPECT_EQ(readBack.count, 6);

  const std::string damaged = job.Params.SaveDir + "/2006/2006-01-02_03-04-03.JPG";
  struct stat st;
  ASSERT_EQ(::stat(damaged.c_str(), &st), 0);
  auto bytes = testing::ReadBytes(damaged);
  bytes[bytes.size() / 2] ^= 0x10;
  testing::WriteBytes(damaged, bytes);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, damaged.c_str(), times, 0), 0);

  EXPECT_EQ(DeleteSourceFiles(job, card()), 5);
  EXPECT_EQ(readBack.count, 7);
  EXPECT_EQ(job.Progress.KeptUnverifiedCount, 1);
  EXPECT_TRUE(fs::exists(card() + "/100CANON/IMG_1003.JPG"));
}

// Reads every copy back from the medium, except those whose names end as given: they fail.
class FailingReadBack : public DiskReadBack {
 public:
  explicit FailingReadBack(std::string ending) : ending_(std::move(ending)) {}
  std::error_code OpenFromDisk(const std::string& path, UniqueFd& fd) override {
    if (path.size() >= ending_.size() &&
        path.compare(path.size() - ending_.size(), ending_.size(), ending_) == 0)
      return std::make_error_code(std::errc::io_error);
    return SystemDiskReadBack().OpenFromDisk(path, fd);
  }

 private:
  std::string ending_;
};

// A shot leaves the card whole or not at all: where one file's copy cannot be confirmed (here
// a RAW's), its JPEG and sidecar stay with it, with a line each; the other shots go.
TEST_F(SourceDeletionTest, AShotLeavesTheCardWholeOrNotAtAll) {
  job.Params.Exts = "JPG,CR2,XMP";
  Picture("100CANON/IMG_0001.JPG", 1);
  testing::WriteText(card() + "/100CANON/IMG_0001.XMP", "<x:xmpmeta/>");
  Picture("100CANON/IMG_0002.JPG", 2);
  testing::WriteText(card() + "/100CANON/IMG_0002.CR2", "raw data");
  testing::WriteText(card() + "/100CANON/IMG_0002.JPG.xmp", "<x:xmpmeta/>");
  Picture("100CANON/IMG_0003.JPG", 3);
  FailingReadBack readBack(".CR2");
  job.ReadBack = &readBack;
  Run();
  ASSERT_EQ(job.Progress.TransferredCount, 6);
  const size_t summaryEnd = job.Log.Lines().size();
  EXPECT_EQ(DeleteSourceFiles(job, card()), 3);
  const std::string folder = card() + "/100CANON/";
  const std::string keptForShot =
      "同じ撮影の他のファイルが転送先で確認できないため、削除しませんでした.";
  EXPECT_EQ(LogAfter(summaryEnd),
            (std::vector<std::string>{
                "ファイルの削除  " + folder + "IMG_0001.JPG", "ファイルを削除しました.",
                "ファイルの削除  " + folder + "IMG_0001.XMP", "ファイルを削除しました.",
                "ファイルの削除  " + folder + "IMG_0002.CR2",
                "転送先のファイルを確認できないため、削除しませんでした.",
                "ファイルの削除  " + folder + "IMG_0002.JPG", keptForShot,
                "ファイルの削除  " + folder + "IMG_0002.JPG.xmp", keptForShot,
                "ファイルの削除  " + folder + "IMG_0003.JPG", "ファイルを削除しました."}));
  EXPECT_EQ(job.Progress.KeptUnverifiedCount, 1);  // the RAW; its shot's others fail nothing
  for (const char* name : {"IMG_0002.CR2", "IMG_0002.JPG", "IMG_0002.JPG.xmp"})
    EXPECT_TRUE(fs::exists(folder + name)) << name;
  for (const char* name : {"IMG_0001.JPG", "IMG_0001.XMP", "IMG_0003.JPG"})
    EXPECT_FALSE(fs::exists(folder + name)) << name;
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

// A deletion that fails is a failure line and counts: on a read-only card every source stays
// and fails; on a card pulled out during the deletion, every source still to go fails.
TEST_F(SourceDeletionTest, ReadOnlyAndPulledCardsCountEveryFailedDeletion) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a card";
  {
    testing::TmpfsMount disk(card(), "size=4m");
    ASSERT_TRUE(disk.ok());
    for (int i = 0; i < 3; ++i) Picture("100CANON/IMG_" + std::to_string(1000 + i) + ".JPG", i);
    Run();
    ASSERT_EQ(job.Progress.TransferredCount, 3);
    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_EQ(DeleteSourceFiles(job, card()), 0);
    EXPECT_EQ(job.Progress.DeletionFailedCount, 3);
    const auto lines = job.Log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ファイルの削除に失敗しました."), 3);
  }
  for (int i = 0; i < 4; ++i) Picture("100CANON/IMG_" + std::to_string(2000 + i) + ".JPG", 10 + i);
  Run();
  ASSERT_EQ(job.Progress.TransferredCount, 4);
  // The card goes after the first deletion: asked before each one, the hook pulls it.
  int asked = 0;
  job.StopRequested = [&] {
    if (++asked == 2)
      fs::remove_all(card());
    return false;
  };
  EXPECT_EQ(DeleteSourceFiles(job, card()), 1);
  // Asked before each source is looked at: the three still to go when it went are gone.
  EXPECT_EQ(job.Progress.KeptUnverifiedCount, 0);
  EXPECT_EQ(job.Progress.DeletionFailedCount, 3);
}

// A shot one of whose files was skipped by choice (always skip, its name taken) stays whole on
// the card, with a line for the file that was copied, and nothing counts as failed.
TEST_F(SourceDeletionTest, AShotWithAFileSkippedByChoiceStaysWithoutAFailure) {
  job.Params.Exts = "JPG,CR2";
  job.Params.OverWrite = CollisionMode::kSkip;
  Picture("100CANON/IMG_0005.JPG", 5);
  testing::WriteText(card() + "/100CANON/IMG_0005.CR2", "raw");
  fs::create_directories(dir.str() + "/save/2006");
  testing::WriteText(dir.str() + "/save/2006/2006-01-02_03-04-05.JPG", "another picture");
  Run();
  ASSERT_EQ(job.Progress.TransferredCount, 1);
  ASSERT_EQ(job.Progress.SkippedCount, 1);
  EXPECT_EQ(DeleteSourceFiles(job, card()), 0);
  EXPECT_EQ(job.Log.Lines().back(),
            "同じ撮影の他のファイルが転送先で確認できないため、削除しませんでした.");
  EXPECT_EQ(job.Progress.KeptUnverifiedCount, 0);
  EXPECT_EQ(job.Progress.DeletionFailedCount, 0);
  EXPECT_TRUE(fs::exists(card() + "/100CANON/IMG_0005.JPG"));
  EXPECT_TRUE(fs::exists(card() + "/100CANON/IMG_0005.CR2"));
}

}  // namespace
}  // namespace lumidrop
