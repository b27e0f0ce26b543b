// lumidrop-import against full, read-only and unreadable disks and hostile pictures: the log,
// the exit status, the destination and the source afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <set>

#include "support/child_process.h"
#include "support/exif_layout.h"
#include "support/test_pictures.h"
#include "support/tmpfs_mount.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using testing::ExifFields;

class ImportFaultsTest : public ::testing::Test {
 protected:
  ImportFaultsTest() { fs::create_directories(card()); }
  std::string card() const { return dir.str() + "/card/DCIM"; }
  std::string save() const { return dir.str() + "/save"; }
  std::map<std::string, std::string> Env() const {
    return {{"HOME", dir.str() + "/home"}, {"XDG_CONFIG_HOME", dir.str() + "/config"}};
  }
  testing::ProcessResult Import(std::vector<std::string> args, bool asNobody = false) {
    args.insert(args.begin(), LUMIDROP_IMPORT_BINARY);
    if (asNobody)
      args.insert(args.begin(),
                  {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return testing::RunProcess(args, Env(), dir.str());
  }
  // Every regular file below a folder, relative to it, but the certificates of the imports.
  static std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
      if (it->path().filename() == ".lumidrop")
        it.disable_recursion_pending();
      else if (it->is_regular_file())
        files.push_back(fs::relative(it->path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  testing::TempDir dir;
};

TEST_F(ImportFaultsTest, FullDiskDuringCopyAndRotationLeavesNoPartialFileAndDeletesNothing) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a small disk";
  ExifFields turned{true, "NIKON", "D40", 6, "2006:12:16 12:42:05"};
  testing::WriteBytes(card() + "/DSC_0001.JPG", testing::MakeNoisyJpeg(400, 300, &turned));
  testing::WriteBytes(card() + "/MVI_0002.MOV", std::vector<std::uint8_t>(3 << 20, 7));
  const auto before = FilesUnder(card());
  for (const char* rotate : {"0", "1"}) {
    testing::TmpfsMount disk(save(), "size=128k");
    ASSERT_TRUE(disk.ok());
    const auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename",
                                "0", "--rotate", rotate, "--delete", "2", card()});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(result.err.find("エラー5"), std::string::npos);
    EXPECT_NE(result.out.find("ファイルの転送に失敗しました."), std::string::npos);
    EXPECT_EQ(result.out.find("ファイルの削除"), std::string::npos);
    for (const auto& file : FilesUnder(save())) {
      EXPECT_NE(file[0], '.') << "no temporary file is left: " << file;
      EXPECT_EQ(testing::ReadBytes(save() + "/" + file), testing::ReadBytes(card() + "/" + file))
          << "only complete files: " << file;
    }
    EXPECT_EQ(FilesUnder(card()), before);
  }
}

TEST_F(ImportFaultsTest, ReadOnlyDestinationIsErrorFourOrFive) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a read-only disk";
  testing::WriteBytes(card() + "/IMG_0001.JPG", testing::MakeNoisyJpeg(64, 64, nullptr));
  testing::TmpfsMount disk(save(), "size=1m");
  ASSERT_TRUE(disk.ok() && disk.MakeReadOnly());
  auto sorted = Import({"--save-dir", save(), "--min-size", "0", card()});
  EXPECT_EQ(sorted.status, 1);
  EXPECT_EQ(sorted.err, "エラー4\n");
  auto flat = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", card()});
  EXPECT_EQ(flat.status, 1);
  EXPECT_EQ(flat.err, "エラー5\n");
  EXPECT_TRUE(FilesUnder(save()).empty());
}

// A folder that cannot be listed is passed over (error 2). A card file that cannot be read,
// and a pipe named like a picture (never opened: it would hang the run), each get a line and
// stay on the card; every other file is imported and, under deletion, deleted; the exit
// status says the run failed.
TEST_F(ImportFaultsTest, UnreadableFolderIsPassedOverAndUnreadableFilesStayWhileTheRestGoes) {
  const bool root = testing::RunningAsRoot();
  fs::permissions(dir.path(), fs::perms::all);  // the importer may run as nobody below
  fs::create_directories(card() + "/100OK");
  fs::create_directories(card() + "/101LOCK");
  testing::WriteBytes(card() + "/100OK/IMG_0001.JPG", testing::MakeNoisyJpeg(32, 32, nullptr));
  testing::WriteBytes(card() + "/101LOCK/IMG_0002.JPG", testing::MakeNoisyJpeg(32, 32, nullptr, 2));
  fs::permissions(card() + "/101LOCK", fs::perms::none);
  fs::create_directories(save());
  fs::permissions(save(), fs::perms::all);
  auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", card()}, root);
  EXPECT_EQ(result.status, 0) << "a folder that cannot be read is passed over: " << result.err;
  EXPECT_EQ(result.err, "エラー2\n");
  EXPECT_TRUE(fs::exists(save() + "/" + FilesUnder(save()).at(0)));

  fs::permissions(card() + "/101LOCK", fs::perms::all);
  fs::permissions(card() + "/101LOCK/IMG_0002.JPG", fs::perms::none);
  testing::WriteBytes(card() + "/101LOCK/IMG_0003.JPG", testing::MakeNoisyJpeg(32, 32, nullptr, 3));
  ASSERT_EQ(::mkfifo((card() + "/101LOCK/IMG_0004.JPG").c_str(), 0666), 0);
  fs::permissions(card() + "/100OK", fs::perms::all);
  fs::permissions(card(), fs::perms::all);
  const std::string other = save() + "-2";
  fs::create_directories(other);
  fs::permissions(other, fs::perms::all);
  result = Import({"--save-dir", other, "--min-size", "0", "--sort", "0", "--rename", "0",
                   "--delete", "2", card()},
                  root);
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_EQ(result.err, "") << "no error box: the run went on";
  EXPECT_NE(result.out.find("転送元のファイルを読めないため、転送しませんでした. [ " + card() +
                            "/101LOCK/IMG_0002.JPG ]"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("転送元が通常のファイルではないため、転送しませんでした. [ " + card() +
                            "/101LOCK/IMG_0004.JPG ]"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(fs::exists(other + "/IMG_0001.JPG"));
  EXPECT_TRUE(fs::exists(other + "/IMG_0003.JPG"));
  EXPECT_FALSE(fs::exists(other + "/IMG_0002.JPG"));
  EXPECT_FALSE(fs::exists(other + "/IMG_0004.JPG"));
  // What was copied and read back is deleted; what could not be read stays.
  EXPECT_FALSE(fs::exists(card() + "/100OK/IMG_0001.JPG"));
  EXPECT_FALSE(fs::exists(card() + "/101LOCK/IMG_0003.JPG"));
  EXPECT_TRUE(fs::exists(card() + "/101LOCK/IMG_0002.JPG"));
  EXPECT_TRUE(fs::is_fifo(card() + "/101LOCK/IMG_0004.JPG"));
}

TEST_F(ImportFaultsTest, HostileMakersAndModelsStayInsideTheSaveFolder) {
  const char* names[] = {"../../x", "a/b", "..", ".", "ctl\x01\x1f\x7f", "back\\slash", "/abs"};
  int i = 0;
  for (const char* name : names) {
    ExifFields f{true, name, name, 1, "2006:01:02 03:04:0" + std::to_string(i)};
    testing::WriteBytes(card() + "/IMG_000" + std::to_string(i) + ".JPG",
                        testing::MakeJpeg(16, 16, &f, i));
    ++i;
  }
  const auto result = Import({"--save-dir", save(), "--min-size", "0", "--dir-format", "%M\\%C",
                              "--filename-format", "%M-%C-@s", card()});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto files = FilesUnder(save());
  EXPECT_EQ(files.size(), std::size(names));
  for (const auto& file : files) {
    const fs::path full = fs::weakly_canonical(fs::path(save()) / file);
    EXPECT_EQ(full.string().rfind(fs::canonical(save()).string() + "/", 0), 0u) << file;
    EXPECT_EQ(std::count(file.begin(), file.end(), '/'), 2) << "two folder levels: " << file;
  }
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    top.push_back(entry.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"card", "config", "home", "save"}));
}

// A real camera picture whose EXIF asks for a turn by 90 degrees.
std::vector<std::uint8_t> CameraPictureToTurn() {
  auto jpeg =
      testing::ReadBytes(testing::TestDataDir() / "cameras" / "Samsung GT-I9000 (Galaxy S).jpg");
  const auto layout = testing::ReadExifLayout(jpeg);
  testing::WriteExifShort(jpeg, *layout, *layout->orientationValue, 6);
  return jpeg;
}

// Gives the frame header another declared size, as a damaged card or a forger does.
void DeclareFrameSize(std::vector<std::uint8_t>& jpeg, int width, int height) {
  for (size_t at = 2; at + 9 < jpeg.size();) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[at + 6] = static_cast<std::uint8_t>(height & 0xFF);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[at + 8] = static_cast<std::uint8_t>(width & 0xFF);
      return;
    }
    at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  }
  FAIL() << "no frame header";
}

constexpr long kTurnBudgetKb = 512 * 1024;

// A forged frame header (846 megapixels in a 500 KB file), a picture cut off at 60 % and one
// the library refuses to turn perfectly are copied as they are, byte for byte, under the not-turned
// line; the pictures after them are turned; the memory stays far below the turn's budget; and
// deleting the sources loses nothing, because the copies are the sources' own bytes.
TEST_F(ImportFaultsTest, DamagedAndForgedPicturesKeepTheirOwnBytesAndTheImportGoesOn) {
  const auto good = CameraPictureToTurn();
  auto forged = good;
  DeclareFrameSize(forged, 15360, 55104);
  const std::vector<std::uint8_t> cut(good.begin(),
                                      good.begin() + static_cast<long>(good.size() * 6 / 10));
  testing::WriteBytes(card() + "/A_FORGED.JPG", forged);
  testing::WriteBytes(card() + "/B_CUT.JPG", cut);
  testing::WriteBytes(card() + "/C_GOOD.JPG", good);
  // All components sampled 2 x 1, 143 pixels wide: no whole number of its 16-pixel blocks, so
  // the library refuses a perfect half turn.
  std::string ppm = "P6\n143 64\n255\n";
  for (int i = 0; i < 143 * 64 * 3; ++i) ppm.push_back(static_cast<char>(i % 251));
  testing::WriteText(dir.str() + "/odd.ppm", ppm);
  ASSERT_EQ(testing::RunProcess({"/usr/bin/cjpeg", "-sample", "2x1,2x1,2x1", "-outfile",
                                 dir.str() + "/odd.jpg", dir.str() + "/odd.ppm"},
                                {})
                .status,
            0);
  auto odd = testing::ReadBytes(dir.str() + "/odd.jpg");
  ExifFields halfTurn{true, "NIKON", "D40", 3, "2006:12:16 12:42:05"};
  testing::InsertExifSegment(odd, 2, halfTurn);
  testing::WriteBytes(card() + "/B_ODD.JPG", odd);

  const auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename",
                              "0", "--rotate", "1", "--delete", "2", card()});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(testing::ReadBytes(save() + "/A_FORGED.JPG"), forged);
  EXPECT_EQ(testing::ReadBytes(save() + "/B_CUT.JPG"), cut);
  EXPECT_EQ(testing::ReadBytes(save() + "/B_ODD.JPG"), odd);
  const auto turned = testing::DecodeJpeg(testing::ReadBytes(save() + "/C_GOOD.JPG"));
  const auto upright = testing::DecodeJpeg(good);
  EXPECT_EQ(turned.width, upright.height);
  EXPECT_EQ(turned.height, upright.width);
  size_t notTurned = 0;
  for (size_t at = 0;
       (at = result.out.find("回転せずにそのまま転送しました.", at)) != std::string::npos; ++at)
    ++notTurned;
  EXPECT_EQ(notTurned, 3u) << result.out;
  EXPECT_TRUE(FilesUnder(card()).empty()) << "all four were safe to delete";
  if (testing::MeasuresMemory()) {
    EXPECT_LT(result.peakMemoryKb, kTurnBudgetKb / 4);
  }
}

// Pictures that each declare 25 megapixels without subsampling (300 MB of coefficients and
// work space to turn) while their files are small: the codec threads never turn two at once,
// so the import stays within the read-ahead budget; each is still turned.
TEST_F(ImportFaultsTest, ACardOfLargePicturesStaysWithinTheReadAheadBudget) {
  ExifFields tall{true, "Canon", "EOS", 6, "2024:05:01 10:00:00"};
  const auto picture = testing::MakeJpeg(5000, 5000, &tall, 3, false, /*fullChroma=*/true);
  for (int i = 0; i < 5; ++i)
    testing::WriteBytes(card() + "/IMG_000" + std::to_string(i) + ".JPG", picture);
  const auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename",
                              "0", "--rotate", "1", card()});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(FilesUnder(save()).size(), 5u);
  EXPECT_EQ(result.out.find("回転せずに"), std::string::npos) << result.out;
  if (testing::MeasuresMemory()) {
    EXPECT_LT(result.peakMemoryKb, kTurnBudgetKb);
  }
}

// Copies and folders are created as any new file of the user's: 0666 and 0777 less the
// umask, whatever bits the card's file had (FAT's 0777, a crafted setuid file).
TEST_F(ImportFaultsTest, CopiesAndFoldersFollowTheUmaskNeverTheCardsBits) {
  ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  testing::WriteBytes(card() + "/IMG_0001.JPG", testing::MakeJpeg(64, 64, &f));
  testing::WriteBytes(card() + "/MVI_0002.MOV", std::vector<std::uint8_t>(5000, 3));
  ASSERT_EQ(::chmod((card() + "/IMG_0001.JPG").c_str(), 06777), 0);
  ASSERT_EQ(::chmod((card() + "/MVI_0002.MOV").c_str(), 06777), 0);
  const std::vector<std::string> argv = {"/bin/sh",
                                         "-c",
                                         "umask 077 && exec \"$0\" \"$@\"",
                                         LUMIDROP_IMPORT_BINARY,
                                         "--save-dir",
                                         save(),
                                         "--min-size",
                                         "0",
                                         "--rotate",
                                         "1",
                                         card()};
  const auto result = testing::RunProcess(argv, Env(), dir.str());
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(save())) {
    struct stat st;
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, entry.is_directory() ? 0700u : 0600u) << entry.path();
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 3);  // two pictures and the import's certificate
}

// A maker name of 300 bytes (100 Japanese characters) in the folder and the file name: both
// are shortened on a character boundary to what a filesystem allows, and the import goes on.
TEST_F(ImportFaultsTest, AnOverlongMakerIsShortenedAndTheImportGoesOn) {
  std::string maker;
  for (int i = 0; i < 100; ++i) maker += "キ";
  ExifFields odd{true, maker, "X", 1, "2006:01:02 03:04:05"};
  ExifFields plain{true, "Canon", "IXY", 1, "2006:01:02 03:04:06"};
  testing::WriteBytes(card() + "/IMG_0001.JPG", testing::MakeJpeg(32, 32, &odd));
  testing::WriteBytes(card() + "/IMG_0002.JPG", testing::MakeJpeg(32, 32, &plain, 1));
  const auto result =
      Import({"--save-dir", save(), "--min-size", "0", "--db", dir.str() + "/db.txt",
              "--dir-format", "%M\\@Y", "--filename-format", "%M_@h-@m-@s", card()});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const auto files = FilesUnder(save());
  ASSERT_EQ(files.size(), 2u);
  for (const auto& entry : fs::recursive_directory_iterator(save())) {
    const std::string name = entry.path().filename().string();
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos);
    if (entry.is_regular_file() && name.rfind("キ", 0) == 0) {
      EXPECT_EQ(name.substr(name.size() - 4), ".JPG") << "the extension stays";
    }
  }
}

// A save disk that takes the copies into its cache and loses them at writeback (an ext4 image
// on a tmpfs far smaller than it): the flush before the deletion fails, so no source goes, the
// log says why, and the run ends with an error. A census of the card before and after.
TEST_F(ImportFaultsTest, ADiskThatLosesWritesAtWritebackKeepsEverySource) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a disk image";
  for (int i = 0; i < 30; ++i)
    testing::WriteBytes(card() + "/MVI_" + std::to_string(1000 + i) + ".MOV",
                        std::vector<std::uint8_t>(512 * 1024, static_cast<std::uint8_t>(i + 1)));
  std::map<std::string, std::vector<std::uint8_t>> before;
  for (const auto& file : FilesUnder(card()))
    before[file] = testing::ReadBytes(card() + "/" + file);
  testing::FailingDiskMount disk(save(), dir.str() + "/backing", 64, 6 * 1024);
  if (!disk.ok())
    GTEST_SKIP() << "no loop device or mkfs.ext4 here";
  const auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename",
                              "0", "--delete", "2", card()});
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_NE(result.out.find("転送先のディスクへの書き込みに失敗しました."), std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("ファイルを削除しました."), std::string::npos);
  std::map<std::string, std::vector<std::uint8_t>> after;
  for (const auto& file : FilesUnder(card())) after[file] = testing::ReadBytes(card() + "/" + file);
  EXPECT_TRUE(after == before) << "every picture is still on the card, unchanged";
}

// Two cards imported at once into one folder, every file name on both, different bytes, each
// import deleting its sources: every picture of both cards is afterwards in the folder (a
// census of contents), whichever import committed a name first.
TEST_F(ImportFaultsTest, TwoImportsIntoOneFolderAtOnceLoseNothing) {
  const std::string second = dir.str() + "/card2/DCIM";
  fs::create_directories(second);
  std::multiset<std::vector<std::uint8_t>> census;
  for (int i = 0; i < 150; ++i) {
    for (int card = 0; card < 2; ++card) {
      std::vector<std::uint8_t> bytes(20000 + i, static_cast<std::uint8_t>(card));
      bytes[0] = static_cast<std::uint8_t>(i);
      testing::WriteBytes(
          (card ? second : this->card()) + "/MVI_" + std::to_string(1000 + i) + ".MOV", bytes);
      census.insert(bytes);
    }
  }
  for (const char* overwrite : {"0", "2"}) {
    SCOPED_TRACE(overwrite);
    fs::remove_all(save());
    std::vector<std::string> args = {LUMIDROP_IMPORT_BINARY,
                                     "--save-dir",
                                     save(),
                                     "--min-size",
                                     "0",
                                     "--sort",
                                     "0",
                                     "--rename",
                                     "0",
                                     "--overwrite",
                                     overwrite,
                                     "--delete",
                                     overwrite[0] == '2' ? "2" : "0"};
    auto first = args, other = args;
    first.push_back(card());
    other.push_back(second);
    testing::ChildProcess a(first, Env(), dir.str()), b(other, Env(), dir.str());
    a.Wait();
    b.Wait();
    std::multiset<std::vector<std::uint8_t>> found;
    for (const auto& folder : {save(), card(), second})
      for (const auto& file : FilesUnder(folder))
        found.insert(testing::ReadBytes(folder + "/" + file));
    for (const auto& picture : census)
      EXPECT_TRUE(found.count(picture) > 0) << "a picture was lost";
  }
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

// A HEIF-family file of ftyp and a meta box holding boxes nested levels deep: what took a
// reader that walks boxes by recursion gigabytes of memory and its stack.
std::vector<std::uint8_t> NestedBoxes(const char* brand, size_t levels) {
  std::vector<std::uint8_t> bytes;
  const auto put = [&](std::string_view text) {
    for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
  };
  const auto box = [&](std::uint64_t size, std::string_view type) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(size >> shift));
    put(type);
  };
  box(16, "ftyp");
  put(brand);
  put(std::string_view("\0\0\0\0", 4));
  box(8 + 8 * levels + 4, "meta");
  put(std::string_view("\0\0\0\0", 4));
  for (size_t level = 0; level < levels; ++level) box(8 * (levels - level), "iprp");
  return bytes;
}

// Hostile files in the middle of a card (boxes nested 24,000 and 100,000 levels deep, as HEIC,
// CR3 and AVIF) are copied as they are while the run goes on to the files after them, within
// the program's memory budget; with verified deletion the card empties and nothing is lost.
TEST_F(ImportFaultsTest, NestedBoxesInTheMiddleOfACardAreCopiedAndTheRunGoesOn) {
  ExifFields exif{true, "Canon", "EOS", 1, "2024:05:01 10:00:00"};
  const auto picture = testing::MakeJpeg(64, 48, &exif);
  std::map<std::string, std::vector<std::uint8_t>> census = {
      {"A_FIRST.JPG", picture},
      {"B_NESTED.HEIC", NestedBoxes("heic", 24000)},
      {"C_NESTED.CR3", NestedBoxes("crx ", 100000)},
      {"D_NESTED.AVIF", NestedBoxes("avif", 100000)},
      {"E_LAST.JPG", picture},
  };
  for (const auto& [name, bytes] : census) testing::WriteBytes(card() + "/" + name, bytes);
  const auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename",
                              "0", "--rotate", "1", "--delete", "2", card()});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  for (const auto& [name, bytes] : census)
    EXPECT_EQ(testing::ReadBytes(save() + "/" + name), bytes) << name;
  EXPECT_TRUE(FilesUnder(card()).empty());
  if (testing::MeasuresMemory()) {
    EXPECT_LT(result.peakMemoryKb, kTurnBudgetKb);
  }
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

// With auto-rotation on, what once stopped a card: a WebP, TIFF or HEIC whose first bytes hold
// EXIF with a maker and an orientation (never turned: copied as they are), a JPEG with stray
// bytes between its segments (turned), a JPEG cut off before its frame header (copied). The run
// ends with exit status 0 and, with deletion, an empty card.
TEST_F(ImportFaultsTest, StillsThatOnceStoppedTheTurnLeaveTheRunAtZero) {
  ExifFields exif{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  const auto payload = testing::MakeExifPayload(exif);
  const auto withHead = [&](std::string_view head) {
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.resize(bytes.size() + 4000, 0x55);
    return bytes;
  };
  auto stray = testing::MakeJpeg(64, 48, &exif, 4, false, /*fullChroma=*/true);
  const size_t firstEnd = 4 + (size_t{stray[4]} << 8 | stray[5]);
  stray.insert(stray.begin() + static_cast<long>(firstEnd), {0x12, 0x34});
  auto cut = testing::MakeJpeg(64, 48, &exif);
  cut.resize(firstEnd + 40);  // the EXIF block and a little of what follows, no frame header
  std::map<std::string, std::vector<std::uint8_t>> census = {
      {"A.WEBP", withHead(std::string_view("RIFF\0\0\0\0WEBPEXIF\0\0\0\0", 20))},
      {"B.TIF", withHead(std::string_view("II*\0\x08\0\0\0\0\0", 10))},
      {"C.HEIC", withHead(std::string_view("\0\0\0\x18"
                                           "ftypheic\0\0\0\0mif1heic",
                                           24))},
      {"D_CUT.JPG", cut},
      {"E_STRAY.JPG", stray},
  };
  for (const auto& [name, bytes] : census) testing::WriteBytes(card() + "/" + name, bytes);
  const auto result =
      Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename", "0", "--rotate",
              "1", "--delete", "2", "--exts", "WEBP,TIF,HEIC,JPG", card()});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  for (const char* name : {"A.WEBP", "B.TIF", "C.HEIC", "D_CUT.JPG"})
    EXPECT_EQ(testing::ReadBytes(save() + "/" + name), census[name]) << name;
  const auto turned = testing::DecodeJpeg(testing::ReadBytes(save() + "/E_STRAY.JPG"));
  EXPECT_EQ(turned.width, 48);
  EXPECT_EQ(turned.height, 64);
  EXPECT_NE(result.out.find("JPEG画像として読めないため、回転せずにそのまま転送しました."),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(FilesUnder(card()).empty());
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

// A card that is read-only (its lock switch, a read-only mount): every picture is imported,
// none can be deleted, and the exit status says the run did not do all it was asked.
TEST_F(ImportFaultsTest, AReadOnlyCardGivesExitStatusOneWithDeletion) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a read-only card";
  testing::TmpfsMount disk(card(), "size=4m");
  ASSERT_TRUE(disk.ok());
  ExifFields exif{true, "Canon", "EOS", 1, "2024:05:01 10:00:00"};
  for (int i = 0; i < 3; ++i)
    testing::WriteBytes(card() + "/IMG_000" + std::to_string(i) + ".JPG",
                        testing::MakeJpeg(32, 32, &exif, i));
  ASSERT_TRUE(disk.MakeReadOnly());
  const auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename",
                              "0", "--delete", "2", card()});
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_EQ(FilesUnder(save()).size(), 3u);
  EXPECT_EQ(FilesUnder(card()).size(), 3u);
  size_t failures = 0;
  for (size_t at = 0;
       (at = result.out.find("ファイルの削除に失敗しました.", at)) != std::string::npos; ++at)
    ++failures;
  EXPECT_EQ(failures, 3u) << result.out;
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

// What a killed import left in the folders it wrote (hidden .part files) is gone after the next
// import into them, and the log says so; a file still being written by a running import (its
// lock held), a fresh one, and a user's own file of a like name stay.
TEST_F(ImportFaultsTest, TemporaryFilesOfAKilledImportAreGoneAfterTheNext) {
  ExifFields exif{true, "Canon", "EOS", 1, "2024:05:01 10:00:00"};
  testing::WriteBytes(card() + "/IMG_0001.JPG", testing::MakeJpeg(32, 32, &exif));
  fs::create_directories(save());
  const std::string stale = save() + "/.IMG_0009.JPG.0123abcd0001.part";
  const std::string locked = save() + "/.IMG_0008.JPG.0123abcd0002.part";
  const std::string fresh = save() + "/.IMG_0007.JPG.0123abcd0003.part";
  const std::string users = save() + "/.notes.part";
  for (const std::string& path : {stale, locked, fresh, users}) testing::WriteText(path, "half");
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const std::string& path : {stale, locked, users})
    ::utimensat(AT_FDCWD, path.c_str(), old, 0);
  const int holder = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  const auto result =
      Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename", "0", card()});
  ::close(holder);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_FALSE(fs::exists(stale));
  for (const std::string& path : {locked, fresh, users}) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_NE(result.out.find("中断された転送の一時ファイルを 1 個削除しました."), std::string::npos)
      << result.out;
  EXPECT_TRUE(fs::exists(save() + "/IMG_0001.JPG"));
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

// Names kept (--rename 0): a 255-byte name that needs a number, and a name with ':' on a save
// disk that refuses it (exFAT, FAT): an error line for that file, which stays on the card, and
// the run goes on with the others; its exit status says it did not do all it was asked.
TEST_F(ImportFaultsTest, ANameTheSaveDiskRefusesLeavesTheOthersImported) {
  ExifFields exif{true, "Canon", "EOS", 1, "2024:05:01 10:00:00"};
  const std::string longName = std::string(251, 'A') + ".JPG";
  fs::create_directories(card() + "/100A");
  fs::create_directories(card() + "/101A");
  testing::WriteBytes(card() + "/100A/" + longName, testing::MakeJpeg(32, 32, &exif, 1));
  testing::WriteBytes(card() + "/101A/" + longName, testing::MakeJpeg(32, 32, &exif, 2));
  testing::WriteBytes(card() + "/101A/ZZ_LAST.JPG", testing::MakeJpeg(32, 32, &exif, 3));
  const auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename",
                              "0", "--overwrite", "2", "--delete", "2", card()});
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_TRUE(fs::exists(save() + "/ZZ_LAST.JPG")) << result.out;
  EXPECT_NE(result.out.find("保存先がこのファイル名を受け付けないため、転送しませんでした."),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(fs::exists(card() + "/101A/" + longName));
  EXPECT_EQ(FilesUnder(card()).size(), 3u) << "a run with an error deletes nothing";

  if (!testing::RunningAsRoot())
    return;
  // A save disk of exFAT (or FAT) and a name with ':'.
  const std::string disk = dir.str() + "/disk";
  std::unique_ptr<testing::CardImageMount> mount;
  for (const auto& [type, mkfs] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"exfat-fuse", {"/usr/sbin/mkfs.exfat"}},
           {"exfat", {"/usr/sbin/mkfs.exfat"}},
           {"vfat", {"/usr/sbin/mkfs.vfat", "-F", "32"}}}) {
    mount =
        std::make_unique<testing::CardImageMount>(disk, dir.str() + "/disk.img", 64, mkfs, type);
    if (mount->ok())
      break;
  }
  if (!mount->ok())
    return;
  fs::remove_all(card());
  fs::create_directories(card());
  testing::WriteBytes(card() + "/A:1.JPG", testing::MakeJpeg(32, 32, &exif, 4));
  testing::WriteBytes(card() + "/B.JPG", testing::MakeJpeg(32, 32, &exif, 5));
  const auto refused =
      Import({"--save-dir", disk, "--min-size", "0", "--sort", "0", "--rename", "0", card()});
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_TRUE(fs::exists(disk + "/B.JPG")) << refused.out;
  EXPECT_NE(refused.out.find("保存先がこのファイル名を受け付けないため"), std::string::npos)
      << refused.out;
}

}  // namespace
}  // namespace lumidrop
