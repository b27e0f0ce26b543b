// lumidrop-import on cards whose filesystem matches names in any case and whose inode numbers
// say nothing lasting (exFAT through FUSE, FAT): the save folder typed in another case is still
// the save folder, a file is never its own copy, and a census of the card's contents before
// and after shows that nothing is lost in any collision mode.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "support/child_process.h"
#include "support/test_pictures.h"
#include "support/tmpfs_mount.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using Census = std::multiset<std::vector<std::uint8_t>>;

struct CardKind {
  const char* type;
  std::vector<std::string> mkfs;
};

const CardKind kCardKinds[] = {
    {"exfat-fuse", {"/usr/sbin/mkfs.exfat"}},
    {"vfat", {"/usr/sbin/mkfs.vfat", "-F", "32"}},
    {"exfat", {"/usr/sbin/mkfs.exfat"}},
};

class CaseBlindCardsTest : public ::testing::Test {
 protected:
  std::string card() const { return dir.str() + "/card"; }
  testing::ProcessResult Import(std::vector<std::string> args) {
    args.insert(args.begin(), {LUMIDROP_IMPORT_BINARY, "--min-size", "0", "--rotate", "1"});
    return testing::RunProcess(
        args, {{"HOME", dir.str() + "/home"}, {"XDG_CONFIG_HOME", dir.str() + "/config"}},
        dir.str());
  }
  // A disk of the first kind this machine can mount at path (the card folder by default);
  // nothing when none.
  std::unique_ptr<testing::CardImageMount> MountCard(const std::string& path = "") {
    const std::string at = path.empty() ? card() : path;
    for (const CardKind& kind : kCardKinds) {
      auto mount =
          std::make_unique<testing::CardImageMount>(at, at + ".img", 64, kind.mkfs, kind.type);
      if (mount->ok())
        return mount;
    }
    return nullptr;
  }
  Census CardCensus() const {
    Census census;
    for (const auto& entry : fs::recursive_directory_iterator(card()))
      if (entry.is_regular_file())
        census.insert(testing::ReadBytes(entry.path().string()));
    return census;
  }
  // Four pictures and a movie in DCIM, an empty BACKUP folder beside it.
  void FillCard() {
    fs::create_directories(card() + "/DCIM/100CAM");
    fs::create_directories(card() + "/BACKUP");
    for (int i = 0; i < 4; ++i) {
      testing::ExifFields exif{true, "NIKON", "D40", 1, "2006:12:16 12:42:0" + std::to_string(i)};
      testing::WriteBytes(card() + "/DCIM/100CAM/DSC_000" + std::to_string(i) + ".JPG",
                          testing::MakeJpeg(64, 48, &exif, i));
    }
    testing::WriteBytes(card() + "/DCIM/100CAM/MVI_0009.MOV", std::vector<std::uint8_t>(70000, 9));
  }

  testing::TempDir dir;
};

TEST_F(CaseBlindCardsTest, TheSaveFolderInAnotherCaseIsNeverWalkedAndNoFileIsItsOwnCopy) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a card image";
  int mounted = 0;
  for (const CardKind& kind : kCardKinds) {
    SCOPED_TRACE(kind.type);
    for (const char* overwrite : {"0", "1", "2"}) {
      SCOPED_TRACE(std::string("overwrite ") + overwrite);
      testing::CardImageMount mount(card(), dir.str() + "/card.img", 64, kind.mkfs, kind.type);
      if (!mount.ok())
        break;  // no driver or tool for this kind here
      ++mounted;
      FillCard();
      const Census before = CardCensus();
      const std::vector<std::string> common = {"--overwrite", overwrite, "--delete", "2"};
      // The whole card into its own backup folder, typed in lower case: sorted by date, then
      // again as it is (every name collides with the copies of the first run).
      auto sorted = common;
      sorted.insert(sorted.end(), {"--save-dir", card() + "/backup", card()});
      Import(sorted);
      auto flat = common;
      flat.insert(flat.end(),
                  {"--save-dir", card() + "/backup", "--sort", "0", "--rename", "0", card()});
      Import(flat);
      // A folder into itself, typed once in each case: every file meets itself.
      auto itself = common;
      itself.insert(itself.end(), {"--save-dir", card() + "/backup", "--sort", "0", "--rename", "0",
                                   card() + "/Backup"});
      Import(itself);

      const Census after = CardCensus();
      for (const auto& bytes : before)
        EXPECT_TRUE(after.count(bytes)) << "a picture of " << bytes.size() << " bytes is lost";
      EXPECT_FALSE(fs::is_empty(card() + "/BACKUP"));
    }
  }
  if (mounted == 0)
    GTEST_SKIP() << "no exFAT or FAT driver here";
}

// A second copy on the card it came from goes with the card (emptied, formatted, lost): a
// backup folder on the card, or in the folder imported, is refused with its line, the run
// fails and the card keeps every file.
TEST_F(CaseBlindCardsTest, ABackupFolderOnTheCardBeingImportedIsRefused) {
  const std::string refused = "バックアップ先が転送元と同じ媒体にあるため、バックアップできません.";
  const std::string folder = dir.str() + "/folder";
  fs::create_directories(folder + "/backup");
  testing::ExifFields exif{true, "NIKON", "D40", 1, "2006:12:16 12:42:05"};
  testing::WriteBytes(folder + "/DSC_0001.JPG", testing::MakeJpeg(64, 48, &exif));
  const auto inside = Import({"--save-dir", dir.str() + "/save-1", "--backup-dir",
                              folder + "/backup", "--delete", "2", folder});
  EXPECT_EQ(inside.status, 1);
  EXPECT_NE(inside.out.find(refused), std::string::npos) << inside.out;
  EXPECT_TRUE(fs::exists(folder + "/DSC_0001.JPG"));

  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a card image";
  const auto mount = MountCard();
  if (!mount)
    GTEST_SKIP() << "no exFAT or FAT driver here";
  FillCard();
  const Census before = CardCensus();
  const auto onCard = Import({"--save-dir", dir.str() + "/save-2", "--backup-dir",
                              card() + "/BACKUP", "--delete", "2", card() + "/DCIM"});
  EXPECT_EQ(onCard.status, 1);
  EXPECT_NE(onCard.out.find(refused), std::string::npos) << onCard.out;
  EXPECT_EQ(CardCensus(), before);
}

// On a card that matches names in any case, a RAW and a JPEG whose names differ in case are
// one shot: named together by the RAW's date.
TEST_F(CaseBlindCardsTest, NamesInAnotherCaseAreOneShotOnACaseBlindCard) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a card image";
  const auto mount = MountCard();
  if (!mount)
    GTEST_SKIP() << "no exFAT or FAT driver here";
  fs::create_directories(card() + "/DCIM/100CAM");
  testing::ExifFields exif{true, "NIKON", "D40", 1, "2006:12:16 12:42:05"};
  testing::WriteBytes(card() + "/DCIM/100CAM/DSC_0001.JPG", testing::MakeJpeg(64, 48, &exif));
  testing::WriteBytes(card() + "/DCIM/100CAM/dsc_0001.mov", std::vector<std::uint8_t>(7000, 9));
  const auto result = Import(
      {"--save-dir", dir.str() + "/save", "--sort", "0", "--exts", "JPG,MOV", card() + "/DCIM"});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_TRUE(fs::exists(dir.str() + "/save/2006-12-16_12-42-05.JPG")) << result.out;
  EXPECT_TRUE(fs::exists(dir.str() + "/save/2006-12-16_12-42-05.mov")) << result.out;
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

// Pictures of the same second saved to an exFAT or FAT disk in the compare mode, with
// deletion: the first copy is renamed _00 when the second comes, and the deletion still finds it
// by the name the run gave it, although the disk's inode numbers say nothing lasting.
TEST_F(CaseBlindCardsTest, SameSecondCollisionsOnACaseBlindSaveDiskDeleteEverySource) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a disk image";
  const std::string disk = dir.str() + "/disk";
  const auto mount = MountCard(disk);
  if (!mount)
    GTEST_SKIP() << "no exFAT or FAT driver here";
  fs::create_directories(card() + "/DCIM/100CAM");
  for (int i = 0; i < 3; ++i) {
    testing::ExifFields exif{true, "NIKON", "D40", 1, "2006:12:16 12:42:05"};
    testing::WriteBytes(card() + "/DCIM/100CAM/DSC_000" + std::to_string(i) + ".JPG",
                        testing::MakeJpeg(64, 48, &exif, 10 + i));
  }
  const auto result = Import(
      {"--save-dir", disk, "--sort", "0", "--overwrite", "2", "--delete", "2", card() + "/DCIM"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_TRUE(fs::is_empty(card() + "/DCIM/100CAM")) << result.out;
  for (const char* name :
       {"2006-12-16_12-42-05_00.JPG", "2006-12-16_12-42-05_01.JPG", "2006-12-16_12-42-05_02.JPG"})
    EXPECT_TRUE(fs::exists(disk + "/" + name)) << name;
}

}  // namespace
}  // namespace lumidrop
