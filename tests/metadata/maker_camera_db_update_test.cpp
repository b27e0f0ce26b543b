// Adding an entry to a database file that a user has edited keeps every byte they wrote.
#include "metadata/maker_camera_db_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "metadata/sorting_name_resolution.h"
#include "metadata/text_encoding.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

std::string Cp932(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp932(utf8, out));
  return out;
}

std::string ReadText(const fs::path& path) {
  const auto bytes = testing::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Each file as a user left it, the entry added, and the file expected afterwards: the same
// bytes with one line inserted where the section's entries end.
TEST(AddMakerCameraDbEntry, KeepsEveryByteOfAHandEditedFileAndAddsTheLineToItsSection) {
  struct Case {
    const char* what;
    std::string before;
    bool maker;
    std::string after;
  };
  const std::string legend = "# \"EXIF内のメーカー名\",\t\"振り分け用のメーカー名\"\r\n";
  const std::vector<Case> cases = {
      {"the fixed format, a maker after the last maker",
       Cp932("Makers\r\n\r\n" + legend +
             "\r\n\"Canon\",\t\"キヤノン\"\r\n\r\n# ここまで\r\n"
             "Cameras\r\n\"IXY\",\t\"IXY\"\r\n"),
       true,
       Cp932("Makers\r\n\r\n" + legend +
             "\r\n\"Canon\",\t\"キヤノン\"\r\n\"NIKON\",\t\"ニコン\"\r\n"
             "\r\n# ここまで\r\nCameras\r\n\"IXY\",\t\"IXY\"\r\n")},
      {"an empty section: after its legend and the empty line",
       Cp932("Makers\r\n\r\n" + legend + "\r\n\r\n# ここまで\r\n"), true,
       Cp932("Makers\r\n\r\n" + legend + "\r\n\"NIKON\",\t\"ニコン\"\r\n\r\n# ここまで\r\n")},
      {"comments, a line missing its quote, line feeds only, no last line end",
       Cp932("# 私のメモ\nMakers\n\"Canon\",\t\"キヤノン\n# 途中のコメント\n\"Sony\",\t\"ソニー\""),
       true,
       Cp932("# 私のメモ\nMakers\n\"Canon\",\t\"キヤノン\n# 途中のコメント\n\"Sony\",\t\"ソニー\"\n"
             "\"NIKON\",\t\"ニコン\"\n")},
      {"a camera into a file without a camera section: the section is added at the end",
       Cp932("Makers\r\n\"Canon\",\t\"キヤノン\"\r\n"), false,
       Cp932("Makers\r\n\"Canon\",\t\"キヤノン\"\r\n\r\nCameras\r\n\"NIKON\",\t\"ニコン\"\r\n")},
      {"a UTF-8 file stays UTF-8", "Makers\n\"Canon\",\t\"キヤノン\"\n# 😀\n", true,
       "Makers\n\"Canon\",\t\"キヤノン\"\n\"NIKON\",\t\"ニコン\"\n# 😀\n"},
  };
  testing::TempDir dir;
  const std::string path = (dir / "MakerAndCameraDB.txt").string();
  for (const Case& c : cases) {
    testing::WriteText(path, c.before);
    MakerCameraDb db;
    const DbUpdate update = AddMakerCameraDbEntry(path, c.maker, {"NIKON", "ニコン"}, db);
    EXPECT_TRUE(update.written) << c.what;
    EXPECT_TRUE(update.keptCopy.empty()) << c.what;
    EXPECT_EQ(ReadText(path), c.after) << c.what;
  }
}

// Garbage that is neither UTF-8 nor clean code page 932, and a name that needs UTF-8: the old
// bytes are kept beside the file, never over an earlier copy, and the file is written whole.
TEST(AddMakerCameraDbEntry, BytesThatCannotBeCarriedOverAreKeptBeside) {
  testing::TempDir dir;
  const std::string path = (dir / "MakerAndCameraDB.txt").string();
  std::string garbage(1 << 20, '\0');
  std::mt19937 random(7);
  for (char& c : garbage) c = static_cast<char>(random());
  testing::WriteText(path + ".broken", "an earlier copy");
  testing::WriteText(path, garbage);

  // Code page 932 can hold this name: the garbage stays, byte for byte, before the new section.
  MakerCameraDb db;
  AppendEntry(db.Makers, "NIKON", "ニコン");
  DbUpdate update = AddMakerCameraDbEntry(path, true, db.Makers.back(), db);
  ASSERT_TRUE(update.written);
  EXPECT_TRUE(update.keptCopy.empty());
  const std::string grown = ReadText(path);
  EXPECT_EQ(grown.substr(0, garbage.size()), garbage);

  // This one it cannot: the file must become UTF-8, and its garbage does not convert.
  AppendEntry(db.Makers, "Smile", "😀");
  update = AddMakerCameraDbEntry(path, true, db.Makers.back(), db);
  ASSERT_TRUE(update.written);
  EXPECT_EQ(update.keptCopy, path + ".broken.1");
  EXPECT_EQ(ReadText(update.keptCopy), grown);
  EXPECT_EQ(ReadText(path + ".broken"), "an earlier copy");
  MakerCameraDb reloaded;
  ASSERT_EQ(LoadMakerCameraDb(path, reloaded), DbLoad::kLoaded);
  ASSERT_EQ(reloaded.Makers.size(), 2u);
  EXPECT_EQ(reloaded.Makers[1].SortName, "😀");
}

// A database that is a FIFO is refused at once, by the loader and by the rewrite; 16 MB of
// garbage loads (in time in proportion to its size, which the suite's time limit would show).
TEST(MakerCameraDbFile, AFifoIsRefusedWithoutWaitingAndGarbageLoads) {
  testing::TempDir dir;
  const std::string fifo = (dir / "fifo.txt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  MakerCameraDb db;
  const DbLoad load = LoadMakerCameraDb(fifo, db);
  EXPECT_EQ(load, DbLoad::kNotAFile);
  EXPECT_NE(DbLoadNotice(load, fifo).find(fifo), std::string::npos);
  EXPECT_FALSE(AddMakerCameraDbEntry(fifo, true, {"A", "B"}, db).written);
  struct stat st;
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  std::string garbage(16 << 20, '\0');
  std::mt19937 random(3);
  for (char& c : garbage) c = static_cast<char>(random() % 251 + 1);
  garbage.replace(1000, 8, "\nMakers\n");
  const std::string path = (dir / "garbage.txt").string();
  testing::WriteText(path, garbage);
  EXPECT_EQ(LoadMakerCameraDb(path, db), DbLoad::kLoaded);
}

// A name taken from a picture without asking (no terminal) is stored by the file's own rule:
// no forbidden character, no quote, nothing that could plant a line for another maker.
TEST(ResolveSortingNamesUnasked, NamesFromPicturesObeyTheDatabaseRule) {
  class Unasked : public NewNamePrompt {
    void NotifyNewName(NewNameKind) override {}
    std::string AskSortName(NewNameKind, const std::string&, const std::string& exif) override {
      return exif;
    }
  } prompt;
  testing::TempDir dir;
  const std::string path = (dir / "MakerAndCameraDB.txt").string();
  MakerCameraDb db;
  ExifInfo info;
  info.Maker = "Evil\",\t\"planted\"\r\n\"Canon";
  info.Camera = "a/b;c $(rm -rf ~) <x>|?*:\\";
  ResolveSortingNames(prompt, path, "/card/a.JPG", info, db);
  EXPECT_EQ(info.Camera, "a_b_c $(rm -rf ~) _x______");
  MakerCameraDb reloaded;
  ASSERT_EQ(LoadMakerCameraDb(path, reloaded), DbLoad::kLoaded);
  ASSERT_EQ(reloaded.Makers.size(), 1u);
  EXPECT_EQ(reloaded.Makers[0].ExifName, "Evil_,__planted____Canon");
  EXPECT_EQ(reloaded.Makers[0].SortName, "Evil____planted____Canon");
  ASSERT_EQ(reloaded.Cameras.size(), 1u);
  // The same picture again finds its entries and asks nothing.
  ExifInfo again;
  again.Maker = "Evil\",\t\"planted\"\r\n\"Canon";
  again.Camera = "a/b;c $(rm -rf ~) <x>|?*:\\";
  ResolveSortingNames(prompt, path, "/card/a.JPG", again, reloaded);
  EXPECT_EQ(reloaded.Makers.size(), 1u);
  EXPECT_EQ(again.Maker, "Evil____planted____Canon");
}

}  // namespace
}  // namespace lumidrop
