/*
 * Takes the maker and camera name table through saving, loading and rewriting as a text file. A
 * load sorts quoted pairs into Makers or Cameras according to the section line above them, and a
 * save writes the whole file anew with its fixed comments and headings. Most checks therefore go
 * through the bytes on disk or through a second load. Code page 932 is the normal encoding, with
 * UTF-8 used when a name does not fit it.
 */
#include "metadata/maker_camera_db.h"

#include <gtest/gtest.h>

#include "metadata/text_encoding.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

// The complete file for one maker and no cameras, held here in UTF-8, so the saved bytes must be
// decoded before they are compared. The rewrite test inserts a camera row into a copy of it.
const char* kExpectedFile =
    "# Lumidrop Maker And Camera DataBase\r\n"
    "\r\n"
    "# 振り分け用の名称には以下の文字は使用できません。\r\n"
    "# \\ / : , ; * ? \" < > |\r\n"
    "\r\n"
    "# 誤った編集を行った場合、ソフトウェアが誤動作することがあります。\r\n"
    "# 注意して編集してください。\r\n"
    "# もし誤った編集を行って復旧できない場合は、ファイルの内容をすべて消去してください。\r\n"
    "# 初期状態に戻るので、再設定することで復旧することができます。\r\n"
    "\r\n"
    "\r\n"
    "# メーカー情報　ここから\r\n"
    "Makers\r\n"
    "\r\n"
    "# \"EXIF内のメーカー名\",\t\"振り分け用のメーカー名\"\r\n"
    "\r\n"
    "\"Canon\",\t\"キヤノン\"\r\n"
    "\r\n"
    "# メーカー情報　ここまで\r\n"
    "\r\n"
    "\r\n"
    "# カメラ機種情報　ここから\r\n"
    "Cameras\r\n"
    "\r\n"
    "# \"EXIF内のカメラ機種名\",\t\"振り分け用のカメラ機種名\"\r\n"
    "\r\n"
    "\r\n"
    "# カメラ機種情報　ここまで\r\n";

// Returns the bytes unchanged, so CRLF line ends and the encoding stay visible to the checks.
std::string FileText(const std::filesystem::path& path) {
  const auto bytes = testing::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(MakerCameraDb, SavesTheExactFormatInCp932) {
  testing::TempDir dir;
  MakerCameraDb db;
  AppendEntry(db.Makers, "Canon", "キヤノン");
  const std::string path = (dir / "MakerAndCameraDB.txt").string();
  ASSERT_TRUE(SaveMakerCameraDb(path, db));
  const std::string raw = FileText(path);
  EXPECT_FALSE(IsValidUtf8(raw)) << "written in code page 932";
  EXPECT_NE(raw.find("\x81\x40"), std::string::npos) << "ideographic space";
  EXPECT_EQ(Cp932ToUtf8(raw), kExpectedFile);
  // A save does not create absent parent folders; it reports failure instead.
  EXPECT_FALSE(SaveMakerCameraDb((dir / "no/such/folder/db.txt").string(), db));
}

TEST(MakerCameraDb, LoadingRules) {
  testing::TempDir dir;
  const std::string path = (dir / "db.txt").string();
  // Section words match in either case but must fill the line. "Makers " with its trailing blank
  // leaves the Cameras section open, and only "MAKERS" ends it. The first pair stands before any
  // section and is dropped.
  testing::WriteText(path,
                     "\"Ignored\",\t\"before any section\"\n"
                     "cameras\n"
                     "\"Canon PowerShot A80\",\t\"A80\"\n"
                     "Makers \n"  // not a section line: an entry without quotes
                     "  # not a comment either\n"
                     "MAKERS\n"
                     "# comment\r\n"
                     "\r\n"
                     "\"Canon\",\t\"キヤノン\"\r\n"
                     "\"CANON\",\t\"second\"\n"
                     "\"Pentax\"\n"
                     "\"a\" \"b\" \"c\" \"d\"\n"
                     "   \n"
                     "\"Open \"ended\n"
                     "\"last\",\"no line end\"");
  MakerCameraDb db;
  ASSERT_EQ(LoadMakerCameraDb(path, db), DbLoad::kLoaded);
  // Broken lines (no quotes, one name, the second left open) give no entry: never an empty
  // sorting name that the file did not hold between two quotes.
  ASSERT_EQ(db.Cameras.size(), 1u);
  EXPECT_EQ(db.Cameras[0].ExifName, "Canon PowerShot A80");
  EXPECT_EQ(db.Cameras[0].SortName, "A80");
  // Canon, CANON, a and last, in file order, which fixes the indexes 2 and 3 used below. The
  // duplicate is kept in the list.
  ASSERT_EQ(db.Makers.size(), 4u);
  // The lookup ignores case and takes the first match, so "canon" gives the name from the Canon
  // row and not "second" from the CANON row.
  EXPECT_EQ(FindSortName(db.Makers, "canon"), "キヤノン");
  EXPECT_EQ(FindSortName(db.Makers, "Pentax"), std::nullopt);
  // Four quoted texts on one line give one entry from the first two; "c" and "d" are ignored.
  EXPECT_EQ(db.Makers[2].ExifName + db.Makers[2].SortName, "ab");
  EXPECT_EQ(FindSortName(db.Makers, "Open "), std::nullopt);
  EXPECT_EQ(db.Makers[3].SortName, "no line end");
  EXPECT_EQ(FindSortName(db.Makers, "Nikon"), std::nullopt);

  MakerCameraDb untouched;
  AppendEntry(untouched.Makers, "x", "y");
  EXPECT_EQ(LoadMakerCameraDb((dir / "missing.txt").string(), untouched), DbLoad::kUnreadable);
  // A failed load must leave the table as it was, so the entry added beforehand is still there.
  EXPECT_EQ(untouched.Makers.size(), 1u);
}

TEST(MakerCameraDb, ALineBreakInANameReadsBackAsNoExtraEntry) {
  testing::TempDir dir;
  const std::string path = (dir / "db.txt").string();
  // The break splits the row into two lines. The first has a second name with no closing quote and
  // the other has a single quote, so neither forms a pair.
  testing::WriteText(path, "Makers\r\n\"Canon\",\t\"Can\r\non\"\r\n");
  MakerCameraDb db;
  LoadMakerCameraDb(path, db);
  EXPECT_TRUE(db.Makers.empty());
}

TEST(MakerCameraDb, RewriteGoesIntoTheLinkedFileAndKeepsItsPermissions) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "dotfiles");
  const std::string target = (dir / "dotfiles/db.txt").string();
  const std::string link = (dir / "MakerAndCameraDB.txt").string();
  testing::WriteText(target, "Makers\r\n\"Canon\",\t\"C\"\r\n");
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so the later
  // check notices if the save does not carry the mode over.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
  // The link text is relative to the folder of the link, not to the working directory, and a save
  // has to resolve it that way to reach the target.
  std::filesystem::create_symlink("dotfiles/db.txt", link);
  MakerCameraDb db;
  LoadMakerCameraDb(link, db);
  AppendEntry(db.Makers, "Nikon", "N");
  ASSERT_TRUE(SaveMakerCameraDb(link, db));
  // Renaming a new file onto the link's own path would replace the link and leave the target with
  // its old content, which this and the next check rule out.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(FileText(target).find("\"Nikon\",\t\"N\""), std::string::npos);
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "dotfiles"),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file left";
}

TEST(MakerCameraDb, RewriteKeepsReadEntriesAndAddsTheNewOneAtTheEnd) {
  testing::TempDir dir;
  const std::string path = (dir / "db.txt").string();
  testing::WriteText(path, "Cameras\r\n\"Canon PowerShot A80\",\t\"A80\"\r\n");
  MakerCameraDb db;
  LoadMakerCameraDb(path, db);
  AppendEntry(db.Makers, "Canon", "キヤノン");
  ASSERT_TRUE(SaveMakerCameraDb(path, db));
  std::string expected = kExpectedFile;
  const std::string cameraLegend = "振り分け用のカメラ機種名\"\r\n\r\n";
  // The row belongs after the blank line that follows the legend and before the blank line that
  // precedes the closing comment, so the insertion point is the end of the matched text.
  expected.insert(expected.find(cameraLegend) + cameraLegend.size(),
                  "\"Canon PowerShot A80\",\t\"A80\"\r\n");
  EXPECT_EQ(Cp932ToUtf8(FileText(path)), expected);
  MakerCameraDb again;
  LoadMakerCameraDb(path, again);
  // The legends hold two quoted texts each, just like an entry. Exactly one maker and one camera
  // here shows that their leading "#" keeps them out.
  EXPECT_EQ(again.Makers.size(), 1u);
  EXPECT_EQ(again.Cameras.size(), 1u);
}

TEST(MakerCameraDb, NamesWithoutCp932FormAreKeptInUtf8) {
  testing::TempDir dir;
  const std::string path = (dir / "db.txt").string();
  MakerCameraDb db;
  AppendEntry(db.Makers, "Ångström Optics", "한국");
  AppendEntry(db.Cameras, "Mavica", "マビカ");
  ASSERT_TRUE(SaveMakerCameraDb(path, db));
  // Hangul has no form in code page 932, so the entire file is written in UTF-8, including the
  // katakana camera name that would have fitted.
  EXPECT_TRUE(IsValidUtf8(FileText(path)));
  MakerCameraDb loaded;
  ASSERT_EQ(LoadMakerCameraDb(path, loaded), DbLoad::kLoaded);
  EXPECT_EQ(loaded.Makers[0].ExifName, "Ångström Optics");
  EXPECT_EQ(loaded.Makers[0].SortName, "한국");
  EXPECT_EQ(loaded.Cameras[0].SortName, "マビカ");

  // A file an editor saved in UTF-8 with a byte-order mark reads as well.
  testing::WriteText(path, "\xEF\xBB\xBFMakers\n\"SONY\",\t\"ソニー\"\n");
  MakerCameraDb edited;
  LoadMakerCameraDb(path, edited);
  // If the three mark bytes stayed in front of "Makers", the section line would not match and the
  // SONY row would be dropped as standing before any section.
  EXPECT_EQ(FindSortName(edited.Makers, "Sony"), "ソニー");
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

TEST(MakerCameraDb, LongLinesAndBinaryGarbageNeverFailAndSurviveARewrite) {
  testing::TempDir dir;
  const std::string path = (dir / "db.txt").string();
  std::string garbage =
      "Makers\n\"" + std::string(10000, 'L') + "\",\t\"" + std::string(5000, 's') + "\"\nCameras\n";
  std::uint32_t state = 7;
  for (int i = 0; i < 20000; ++i) {
    // The fixed seed gives the same bytes on each run, and unsigned overflow wraps by definition.
    // The first step from 7 gives 3429651764, whose top byte is 0xCC. The top byte is used because
    // the low bits of such a generator repeat after short periods.
    state = state * 1103515245u + 12345u;
    garbage += static_cast<char>(state >> 24);
  }
  testing::WriteText(path, garbage);
  MakerCameraDb db;
  ASSERT_EQ(LoadMakerCameraDb(path, db), DbLoad::kLoaded);
  ASSERT_FALSE(db.Makers.empty());
  // Full lengths show that a long line is neither cut nor split while reading.
  EXPECT_EQ(db.Makers[0].ExifName.size(), 10000u);
  EXPECT_EQ(db.Makers[0].SortName.size(), 5000u);

  ASSERT_TRUE(SaveMakerCameraDb(path, db));
  MakerCameraDb reloaded;
  ASSERT_EQ(LoadMakerCameraDb(path, reloaded), DbLoad::kLoaded);
  // The second load is compared with the first and not with the garbage, because lines that gave
  // no entry are not written back. Equal sizes are asserted first so that the loop below stays
  // within both lists.
  ASSERT_EQ(reloaded.Makers.size(), db.Makers.size());
  ASSERT_EQ(reloaded.Cameras.size(), db.Cameras.size());
  for (size_t i = 0; i < db.Cameras.size(); ++i) {
    EXPECT_EQ(reloaded.Cameras[i].ExifName, db.Cameras[i].ExifName) << i;
    EXPECT_EQ(reloaded.Cameras[i].SortName, db.Cameras[i].SortName) << i;
  }
}

}  // namespace
}  // namespace lumidrop
