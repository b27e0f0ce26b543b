/*
 * Runs whole transfers from a temporary card to a save folder and checks them from outside: the
 * log lines, the error numbers, the counts and the files on disk. Each test lays out pictures,
 * adjusts job.Params, calls Run() and then reads the results. Some hook the log's observer to act
 * in the middle of a run. Many checks address log lines by position, so adding or moving a line in
 * the run's log breaks them: the opening line and the file count come first, and the first file's
 * line is at index 2.
 */
#include "engine/run/transfer_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/folder_listing.h"
#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "support/card_run.h"
#include "support/recording_transfer_ui.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using testing::ExifFields;

// A source folder and a save folder, and a job wired to a recording UI.
class TransferRunTest : public testing::CardRunTest {
 protected:
  // A backslash in DirFormat separates folder levels: a picture of 2 January 2006 goes to
  // 2006年/2006年01月/2006-01-02/ below the save folder.
  TransferRunTest() : CardRunTest("card/DCIM") {
    job.Params.DirFormat = "@Y年\\@Y年@M月\\@Y-@M-@D";
    job.Params.Exts = "JPG,TIF,MOV,MPG,AVI,MP4";
    job.Params.DirTransfer = 1;
    job.Params.ChangeFilename = 1;
  }
  std::string source() const { return card(); }

  // Writes a small JPEG with this EXIF date, making its folders as needed. Different seeds are
  // passed where pictures must be told apart by their content.
  void Picture(const std::string& relative, const std::string& date, std::uint16_t orientation = 1,
               int seed = 0) {
    ExifFields f{true, "Canon", "IXY", orientation, date};
    fs::create_directories(fs::path(source() + "/" + relative).parent_path());
    testing::WriteBytes(source() + "/" + relative, testing::MakeJpeg(16, 16, &f, seed));
  }
  // Names of a folder in the order the run will meet them.
  static std::vector<std::string> ListingOrder(const std::string& folder) {
    std::vector<std::string> names;
    FolderListing listing(folder);
    FolderListing::Entry entry;
    while (listing.Next(entry)) names.push_back(entry.name);
    std::sort(names.begin(), names.end());  // the walk takes a folder in name order
    return names;
  }
};

TEST_F(TransferRunTest, LogOrderWithASkipUnderAlwaysSkip) {
  Picture("a.JPG", "2006:01:02 03:04:01", 1, 1);
  Picture("b.JPG", "2006:01:02 03:04:02", 1, 2);
  Picture("c.JPG", "2006:01:02 03:04:03", 1, 3);
  job.Params.OverWrite = CollisionMode::kSkip;
  const auto order = ListingOrder(source());
  const std::string folder = save() + "/2006年/2006年01月/2006-01-02/";
  // Maps a source name to its dated destination through its first letter: b.JPG gives index 1, the
  // digit 2, and so 2006-01-02_03-04-02.JPG. It works only for names starting with a, b or c.
  auto destOf = [&](const std::string& name) {
    return folder + "2006-01-02_03-04-0" + std::string(1, "123"[name[0] - 'a']) + ".JPG";
  };
  fs::create_directories(folder);
  // Occupies the second file's destination, so that kSkip leaves out the middle file and the run
  // has to go on to the third.
  testing::WriteText(destOf(order[1]), "already there");
  Run();

  const std::string src = source() + "/";
  const std::vector<std::string> expected = {
      "画像ファイルの転送を開始します.",
      "3 の転送対象ファイルがあります.",
      "ファイル転送  " + src + order[0] + "  -->  " + destOf(order[0]),
      "ファイルの転送に成功しました.",
      "スキップ：同名ファイルが存在  " + src + order[1] + "  -->  " + destOf(order[1]),
      "ファイル転送  " + src + order[2] + "  -->  " + destOf(order[2]),
      "ファイルの転送に成功しました.",
      "3 中 2 のファイルを転送しました.",
      "3 中 1 のファイルの転送をスキップしました.",
  };
  EXPECT_EQ(Log(), expected);
  // Two copies went into this folder, yet it is noted once, with a trailing separator.
  EXPECT_EQ(job.DestFolders, std::vector<std::string>{folder});
  // A skipped file counts as processed: 2 transferred + 1 skipped = 3.
  EXPECT_EQ(job.Progress.ProcessedCount, 3);
  EXPECT_EQ(job.Progress.Finished, 1);
  EXPECT_EQ(job.Progress.RunFailed, 0);
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_EQ(testing::ReadBytes(destOf(order[0])), testing::ReadBytes(src + order[0]));
}

TEST_F(TransferRunTest, MinimumSizeLeavesSmallFilesBehindWithALine) {
  // The limit is in units of 1024 bytes and is inclusive: 50 means 51200 bytes, so exact.MOV
  // passes and small.MOV, at 51199, stays behind.
  job.Params.MinFileSize = 50;
  testing::WriteBytes(source() + "/exact.MOV", std::vector<std::uint8_t>(50 * 1024, 1));
  testing::WriteBytes(source() + "/small.MOV", std::vector<std::uint8_t>(50 * 1024 - 1, 2));
  job.Params.ChangeFilename = 0;
  job.Params.DirTransfer = 0;
  fs::create_directories(save());
  Run();
  EXPECT_TRUE(fs::exists(save() + "/exact.MOV"));
  EXPECT_FALSE(fs::exists(save() + "/small.MOV"));
  // The small file is part of the total; it is left out when its turn comes, not when the files
  // are counted.
  EXPECT_EQ(job.Progress.TotalCount, 2);
  EXPECT_EQ(job.Progress.ProcessedCount, 2);
  EXPECT_EQ(job.Progress.TransferredCount, 1);
  EXPECT_EQ(job.Progress.SkippedCount, 1);
  // Two opening lines, two for the copy, one for the skip and two totals.
  EXPECT_EQ(Log().size(), 7u);
  // The iterators come from separate calls, so Log() has to return a reference to one container;
  // with a copy per call they would belong to different vectors.
  EXPECT_NE(
      std::find(Log().begin(), Log().end(), "スキップ：最小サイズ未満  " + source() + "/small.MOV"),
      Log().end());
}

TEST_F(TransferRunTest, KeptNamesFromTwoFoldersCollideAndHiddenFoldersAreIgnored) {
  Picture("100CANON/IMG_0001.JPG", "2006:01:02 03:04:05", 1, 1);
  Picture("101CANON/IMG_0001.JPG", "2006:01:02 03:04:05", 1, 2);
  Picture(".trash/IMG_0009.JPG", "2006:01:02 03:04:05", 1, 3);
  testing::WriteText(source() + "/100CANON/IMG_0001.THM", "index");
  job.Params.DirTransfer = 0;
  job.Params.ChangeFilename = 0;
  fs::create_directories(save());
  Run();
  EXPECT_EQ(job.Progress.TotalCount, 2);
  EXPECT_EQ(job.Progress.TransferredCount, 2);
  // Under the default collision mode both files get a number, so the first is _00 and does not
  // keep its plain name.
  EXPECT_TRUE(fs::exists(save() + "/IMG_0001_00.JPG"));
  EXPECT_TRUE(fs::exists(save() + "/IMG_0001_01.JPG"));
  EXPECT_EQ(fs::directory_iterator(save()) == fs::directory_iterator(), false);
  // Exactly two entries, hidden ones included, rules out an unnumbered copy and a leftover
  // temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(save()), fs::directory_iterator()), 2);
  EXPECT_EQ(job.DestFolders, std::vector<std::string>{save() + "/"});
}

TEST_F(TransferRunTest, TrailingSeparatorsGiveSingleSeparatorsInPaths) {
  Picture("100TEST/IMG_0001.JPG", "2006:01:02 03:04:05");
  // Source, save folder and format all end in a separator here, and the expected paths still have
  // single ones.
  job.Params.SourceDir = source() + "/";
  job.Params.SaveDir = save() + "/";
  job.Params.DirFormat = "@Y\\";
  Run();
  EXPECT_EQ(Log()[2], "ファイル転送  " + source() + "/100TEST/IMG_0001.JPG  -->  " + save() +
                          "/2006/2006-01-02_03-04-05.JPG");
  EXPECT_EQ(job.DestFolders, std::vector<std::string>{save() + "/2006/"});
}

TEST_F(TransferRunTest, TenFilesOfOneDayNoteTheirFolderOnce) {
  for (int i = 0; i < 10; ++i)
    Picture("IMG_" + std::to_string(i) + ".JPG", "2006:01:02 03:04:0" + std::to_string(i), 1, i);
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 10);
  EXPECT_EQ(job.DestFolders.size(), 1u);
}

TEST_F(TransferRunTest, FailedCopyEndsTheFolderWithErrorsFiveSixAndThree) {
  Picture("100CANON/a.JPG", "2006:01:02 03:04:01", 1, 1);
  Picture("100CANON/b.JPG", "2006:01:02 03:04:02", 1, 2);
  const auto order = ListingOrder(source() + "/100CANON");
  job.Params.DirTransfer = 0;
  job.Params.ChangeFilename = 0;
  job.Params.OverWrite = CollisionMode::kOverwrite;
  // A regular file cannot replace a directory, so this copy fails even under kOverwrite.
  fs::create_directories(save() + "/" + order[0]);  // a folder where the copy must go
  Run();
  const std::vector<std::string> expected = {
      "画像ファイルの転送を開始します.",
      "2 の転送対象ファイルがあります.",
      "ファイル転送  " + source() + "/100CANON/" + order[0] + "  -->  " + save() + "/" + order[0],
      "ファイルの転送に失敗しました.",
      "処理の途中でエラーが発生しました.",
      "2 中 0 のファイルを転送しました.",
      "2 中 0 のファイルの転送をスキップしました.",
      "2 中 1 のファイルの転送に失敗しました.",
  };
  EXPECT_EQ(Log(), expected);
  // The order matters as well as the numbers. The second picture gets no log line, since the
  // failure ends the run: 1 of 2 failed and the other was not tried.
  EXPECT_EQ(ui.errors, (std::vector<int>{5, 6, 3}));
  EXPECT_EQ(job.Progress.RunFailed, 1);
  // The one entry is the blocking folder itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(save()), fs::directory_iterator()), 1)
      << "no partial file is left beside the blocked destination";
}

TEST_F(TransferRunTest, FolderThatCannotBeCreatedIsErrorFour) {
  Picture("IMG_0001.JPG", "2006:01:02 03:04:05");
  Picture("IMG_0002.JPG", "2006:01:02 03:04:06");
  fs::create_directories(save());
  // The first level of the dated path is taken by a file, so no folder can be made below it.
  testing::WriteText(save() + "/2006年", "a file in the way");
  Run();
  EXPECT_EQ(Log()[2],
            "ディレクトリの作成に失敗しました. [ " + save() + "/2006年/2006年01月/2006-01-02/ ]");
  // One error for two pictures: the run stops at the first folder it cannot make, before any file
  // counts as processed.
  EXPECT_EQ(ui.errors, std::vector<int>{4});
  EXPECT_EQ(job.Progress.ProcessedCount, 0);
  EXPECT_EQ(job.Progress.RunFailed, 1);
  EXPECT_EQ(Log().size(), 5u);
}

TEST_F(TransferRunTest, CancelCompletesTheFileInHand) {
  for (int i = 1; i <= 3; ++i)
    Picture("IMG_" + std::to_string(i) + ".JPG", "2006:01:02 03:04:0" + std::to_string(i), 1, i);
  int copies = 0;
  job.Log.SetObserver([&](const std::string& line) {
    // The counter rises only on transfer lines, because the prefix is tested first. The request
    // arrives as the second copy is announced, so that file completes and the third is not begun.
    if (line.rfind("ファイル転送", 0) == 0 && ++copies == 2)
      job.Progress.CancelRequested = 1;
  });
  Run();
  const auto& log = Log();
  // Two opening lines, two for each of two copies, the cancel line and two totals make 9; the size
  // is asserted before the lines are indexed.
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[5], "ファイルの転送に成功しました.");
  EXPECT_EQ(log[6], "処理がキャンセルされました.");
  EXPECT_EQ(log[7], "3 中 2 のファイルを転送しました.");
  EXPECT_EQ(job.Progress.TransferredCount, 2);
  // The run clears the request itself, so the same job can run again.
  EXPECT_EQ(job.Progress.CancelRequested, 0);
  EXPECT_EQ(job.Progress.RunFailed, 0);
}

TEST_F(TransferRunTest, RotationBranchFollowsAutoRotateAndOrientation) {
  // Orientation 1 needs no turn and 9 lies outside EXIF's range of 1 to 8, so both take the plain
  // branch; 0 is outside it too, yet takes the rotating one.
  struct Case {
    int autoRotate;
    std::uint16_t orientation;
    bool rotating;
  } cases[] = {{0, 6, false}, {1, 6, true}, {1, 1, false},
               {1, 9, false}, {1, 0, true}, {1, 5, true}};
  for (const Case& c : cases) {
    // Both folders are emptied so that the picture gets the same destination in each round without
    // a collision.
    fs::remove_all(source());
    fs::remove_all(save());
    Picture("IMG_0001.JPG", "2006:01:02 03:04:05", c.orientation);
    job.Params.AutoRotate = c.autoRotate;
    Run();
    // The two blanks matter: without them the plain text would also be a prefix of the rotating
    // line.
    const char* expectedHead = c.rotating ? "ファイル転送(自動回転)  " : "ファイル転送  ";
    // Index 2 is the current round's line only because the log starts afresh with each run.
    EXPECT_EQ(Log()[2].rfind(expectedHead, 0), 0u) << c.autoRotate << "/" << c.orientation;
    EXPECT_EQ(job.Progress.TransferredCount, 1);
  }
}

// Counts the entries of Linux's /proc/self/fd. The iterator's own descriptor is included each
// time, so it cancels out when two counts are compared.
size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// A run with its certificate, digesting on the codec threads beside the copies, leaves no file
// open behind it: a card of tens of thousands of files would run out of descriptors.
TEST_F(TransferRunTest, ARunWithItsCertificateLeavesNoFileOpen) {
  for (int i = 0; i < 40; ++i)
    Picture("IMG_" + std::to_string(1000 + i) + ".JPG",
            "2006:01:02 03:04:" + std::to_string(10 + i), 1, i);
  job.WriteCertificate = true;
  job.CodecThreads = 2;
  // Taken after the pictures are written, so the comparison covers only what the run opens.
  const size_t before = OpenDescriptors();
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 40);
  // The read-back of the copies for a deletion goes on until the deletion takes it.
  job.Ledger.Verifier.reset();
  EXPECT_EQ(OpenDescriptors(), before);
}

// An edited or exported picture states its orientation without a maker or a model: it is
// turned as a camera's picture is.
TEST_F(TransferRunTest, AnOrientationWithoutMakerOrModelIsTurned) {
  ExifFields f{true, std::nullopt, std::nullopt, 6, "2006:01:02 03:04:05"};
  testing::WriteBytes(source() + "/IMG_0001.JPG", testing::MakeJpeg(32, 16, &f));
  job.Params.AutoRotate = 1;
  Run();
  ASSERT_GE(Log().size(), 4u);
  EXPECT_EQ(Log()[2].rfind("ファイル転送(自動回転)  ", 0), 0u);
  EXPECT_EQ(Log()[3], "ファイルの転送に成功しました.");
  // The stored 32 by 16 picture must come out 16 by 32, which shows that the pixels were turned
  // and not merely the tag.
  const auto turned = testing::DecodeJpeg(
      testing::ReadBytes(save() + "/2006年/2006年01月/2006-01-02/2006-01-02_03-04-05.JPG"));
  EXPECT_EQ(turned.width, 16);
  EXPECT_EQ(turned.height, 32);
}

TEST_F(TransferRunTest, APictureThatCannotTurnPerfectlyIsCopiedAsItIsAndTheLogSaysSo) {
  ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  const auto bytes = testing::MakeJpeg(40, 24, &f);  // 24 rows: no whole number of 16-row blocks
  testing::WriteBytes(source() + "/IMG_0001.JPG", bytes);
  job.Params.AutoRotate = 1;
  Run();
  ASSERT_GE(Log().size(), 5u);
  // The line announcing a rotation comes before the attempt, so it appears even though the picture
  // ends up copied unturned.
  EXPECT_EQ(Log()[2].rfind("ファイル転送(自動回転)  ", 0), 0u);
  EXPECT_EQ(Log()[3], "画像の大きさが回転に合わないため、回転せずにそのまま転送しました.");
  EXPECT_EQ(Log()[4], "ファイルの転送に成功しました.");
  EXPECT_EQ(job.Progress.TransferredCount, 1);
  // Equal bytes mean that the EXIF orientation of 6 stays in the copy too.
  EXPECT_EQ(testing::ReadBytes(save() + "/2006年/2006年01月/2006-01-02/2006-01-02_03-04-05.JPG"),
            bytes);
}

TEST_F(TransferRunTest, BrokenJpegToTurnIsCopiedAsItIsAndTheRunGoesOn) {
  ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  auto bytes = testing::MakeExifPayload(f);
  // Builds the start of a JPEG by hand: SOI, the APP1 marker and a length that includes its own
  // two bytes. The high length byte is fixed at 0, so the payload may be at most 253 bytes.
  bytes.insert(bytes.begin(),
               {0xFF, 0xD8, 0xFF, 0xE1, 0, static_cast<std::uint8_t>(bytes.size() + 2)});
  bytes.insert(bytes.end(), 500, 0x55);  // no picture follows the EXIF block
  testing::WriteBytes(source() + "/IMG_0001.JPG", bytes);
  job.Params.AutoRotate = 1;
  Run();
  EXPECT_EQ(Log()[2].rfind("ファイル転送(自動回転)  ", 0), 0u);
  EXPECT_EQ(Log()[3], "JPEG画像として読めないため、回転せずにそのまま転送しました.");
  EXPECT_EQ(Log()[4], "ファイルの転送に成功しました.");
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_EQ(job.Progress.RunFailed, 0);
  const std::string day = save() + "/2006年/2006年01月/2006-01-02";
  // The EXIF date is still readable, so the unreadable picture is sorted and named by it like any
  // other.
  EXPECT_EQ(testing::ReadBytes(day + "/2006-01-02_03-04-05.JPG"), bytes);
}

TEST_F(TransferRunTest, PlainCopyKeepsBytesAndWriteTimeTakesNewFilePermissionsAndReplaces) {
  job.Params.DirTransfer = 0;
  job.Params.ChangeFilename = 0;
  job.Params.OverWrite = CollisionMode::kOverwrite;
  // The 17 extra bytes make the size no multiple of a usual block, so the copy must also handle a
  // short last part.
  std::vector<std::uint8_t> movie(3 * 1024 * 1024 + 17);
  for (size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<std::uint8_t>(i * 31);
  const std::string src = source() + "/MVI_0002.MOV";
  testing::WriteBytes(src, movie);
  // A crafted card file: setuid, setgid, sticky, world-writable.
  ::chmod(src.c_str(), 07777);
  // The first entry is the access time, the second the write time checked below to the nanosecond.
  // They are set after the content is written, as writing would change the write time.
  const struct timespec times[2] = {{1000000000, 0}, {1136138645, 123456789}};
  ::utimensat(AT_FDCWD, src.c_str(), times, 0);
  fs::create_directories(save());
  testing::WriteText(save() + "/MVI_0002.MOV", "old contents");
  Run();
  const std::string dest = save() + "/MVI_0002.MOV";
  EXPECT_EQ(testing::ReadBytes(dest), movie);
  struct stat st;
  ASSERT_EQ(::stat(dest.c_str(), &st), 0);
  // A new file's bits, as cp without -p gives: 0666 less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The umask can be read only by setting it, hence the set and restore above. With a umask of 022
  // the copy must have 0644, with nothing left of the source's 07777.
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
  EXPECT_EQ(st.st_mtim.tv_sec, 1136138645);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
}

TEST_F(TransferRunTest, EmptySourceAndUnreadableFolderAreNoRunErrors) {
  // An empty source setting is error 1 and a folder that cannot be read is error 2; neither marks
  // the run as failed.
  job.Params.SourceDir = "";
  Run();
  EXPECT_EQ(ui.errors, std::vector<int>{1});
  EXPECT_EQ(job.Progress.RunFailed, 0);
  // The recorded errors pile up over runs, so the first one must go before the second run is
  // checked.
  ui.errors.clear();
  job.Params.SourceDir = dir.str() + "/missing";
  Run();
  EXPECT_EQ(ui.errors, std::vector<int>{2});
  EXPECT_EQ(job.Progress.RunFailed, 0);
  EXPECT_EQ(Log().size(), 4u);
}

TEST_F(TransferRunTest, AMissingSaveFolderIsMadeWithoutSortingAndABlockedOneIsErrorFour) {
  Picture("a.JPG", "2006:01:02 03:04:01");
  job.Params.DirTransfer = 0;
  // Two missing levels have to be made, although no dated folders are asked for.
  job.Params.SaveDir = save() + "/new/folder";
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 1);
  EXPECT_TRUE(fs::exists(save() + "/new/folder/2006-01-02_03-04-01.JPG"));
  EXPECT_TRUE(ui.errors.empty());

  testing::WriteText(save() + "/blocked", "a file where the folder should be");
  job.Params.SaveDir = save() + "/blocked";
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 0);
  // The list was empty after the first run, so this 4 comes from the second alone.
  EXPECT_EQ(ui.errors, std::vector<int>{4});
  EXPECT_NE(std::find(Log().begin(), Log().end(),
                      "ディレクトリの作成に失敗しました. [ " + save() + "/blocked/ ]"),
            Log().end());
}

}  // namespace
}  // namespace lumidrop
