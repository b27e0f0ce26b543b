/*
 * Runs the real lumidrop-import binary against a made-up camera card and checks its exit status,
 * its output and the files it leaves. The fixture builds a fresh card in a temporary folder for
 * each test, and the program reaches it either as a plain folder or as a disk: camera. Tree reads
 * a folder back as a map from path to bytes, so whole imports can be compared at once. The tests
 * cover importing, deleting after import, listing and choosing shots, and the errors for an absent
 * camera or conflicting options.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "support/child_process.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// lumidrop-import reading a camera through libgphoto2's own "Directory Browse" driver on a
// disk: port, over a folder laid out as a camera's card.
class CameraImportTest : public ::testing::Test {
 protected:
  // Lays out seven files that make four shots: IMG_0001 (JPG and CR2), IMG_0002, MVI_0003 (THM and
  // MOV) and MVI_0100, plus a text file that is no picture. The CR2, MOV and MP4 are filled with
  // one repeated byte and hold no date, so their dates must come from a companion file or the file
  // time.
  CameraImportTest() {
    Picture("DCIM/100CANON/IMG_0001.JPG", "2006:01:02 03:04:05", 1);
    testing::WriteBytes(card() + "/DCIM/100CANON/IMG_0001.CR2",
                        std::vector<std::uint8_t>(70 * 1024, 7));
    Picture("DCIM/100CANON/IMG_0002.JPG", "2006:01:02 03:04:05", 2);  // the same second
    Picture("DCIM/100CANON/MVI_0003.THM", "2006:01:03 10:00:00", 3);
    const std::string movie = card() + "/DCIM/100CANON/MVI_0003.MOV";
    testing::WriteBytes(movie, std::vector<std::uint8_t>(90 * 1024, 9));
    const std::string clip = card() + "/DCIM/101CANON/MVI_0100.MP4";
    fs::create_directories(fs::path(clip).parent_path());
    testing::WriteBytes(clip, std::vector<std::uint8_t>(80 * 1024, 5));
    // UTIME_OMIT leaves the access time alone. The clip has no companion, so this modification
    // time is what its saved name is checked against.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1167652800, 0}};  // 2007-01-01 12:00 UTC
    ::utimensat(AT_FDCWD, clip.c_str(), times, 0);
    testing::WriteText(card() + "/DCIM/100CANON/README.TXT", "not a picture");
  }
  std::string card() const { return dir.str() + "/card"; }
  std::string Save(const std::string& name) const { return dir.str() + "/" + name; }
  testing::ProcessResult Import(std::vector<std::string> args, const std::string& input = "") {
    // HOME and the XDG folders point into the temporary folder, which keeps settings and cache
    // apart from the user's own. TZ is fixed because the clip's file time is turned into a local
    // date and time for its name.
    args.insert(args.begin(), LUMIDROP_IMPORT_BINARY);
    const std::map<std::string, std::string> env = {{"HOME", dir.str() + "/home"},
                                                    {"XDG_CONFIG_HOME", dir.str() + "/config"},
                                                    {"XDG_CACHE_HOME", dir.str() + "/cache"},
                                                    {"TZ", "UTC"}};
    return testing::RunProcess(args, env, dir.str(), input);
  }
  // Writes a small JPEG whose EXIF carries the given date. Distinct seeds are passed so that two
  // pictures of the same second are still different files.
  void Picture(const std::string& relative, const std::string& date, int seed) {
    testing::ExifFields f{true, "Canon", "Canon PowerShot A85", 1, date};
    fs::create_directories(fs::path(card() + "/" + relative).parent_path());
    testing::WriteBytes(card() + "/" + relative, testing::MakeJpeg(320, 240, &f, seed));
  }
  // Every file under a folder, by its path there, with its bytes; the certificates of the
  // imports left out.
  static std::map<std::string, std::vector<std::uint8_t>> Tree(const std::string& root) {
    std::map<std::string, std::vector<std::uint8_t>> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
      // Only stops the descent into that folder; the walk goes on with its siblings.
      if (it->path().filename() == ".lumidrop")
        it.disable_recursion_pending();
      else if (it->is_regular_file())
        tree[fs::relative(it->path(), root).string()] = testing::ReadBytes(it->path());
    }
    return tree;
  }

  // Members are constructed before the constructor's body runs, so card() is already usable there.
  testing::TempDir dir;
};

TEST_F(CameraImportTest, ACameraGivesTheTreeOfAFolderImportAndLeavesNothingBehind) {
  // The import from the plain folder supplies the expected tree for the import through the camera.
  const auto fromFolder = Import({"--save-dir", Save("folder"), "--min-size", "0", card()});
  ASSERT_EQ(fromFolder.status, 0) << fromFolder.err;
  const auto fromCamera =
      Import({"--save-dir", Save("camera"), "--min-size", "0", "--camera", "disk:" + card()});
  ASSERT_EQ(fromCamera.status, 0) << fromCamera.err;

  const auto tree = Tree(Save("camera"));
  EXPECT_EQ(tree, Tree(Save("folder")));
  // Two JPGs, the CR2, the THM, the MOV and the MP4; README.TXT is not taken. Without this count
  // two empty trees would also pass as equal.
  EXPECT_EQ(tree.size(), 6u);
  // The CR2 has no date of its own and is named by that of IMG_0001.JPG; likewise the MOV below
  // takes the date of its THM.
  EXPECT_TRUE(tree.count("2006年/2006年01月/2006-01-02/2006-01-02_03-04-05.CR2"));
  EXPECT_TRUE(tree.count("2006年/2006年01月/2006-01-03/2006-01-03_10-00-00.MOV"));
  EXPECT_TRUE(tree.count("2007年/2007年01月/2007-01-01/2007-01-01_12-00-00.MP4"));
  // The log names the camera's files, not where they were read into, which is gone.
  EXPECT_NE(fromCamera.out.find("ファイル転送  disk:" + card() + "/DCIM/100CANON/IMG_0001.CR2"),
            std::string::npos)
      << fromCamera.out;
  EXPECT_EQ(fromCamera.out.find(dir.str() + "/cache"), std::string::npos);
  // is_empty throws for a missing path, so this expects the cache folder to remain, with nothing
  // in it.
  EXPECT_TRUE(fs::is_empty(dir.str() + "/cache/lumidrop"));
}

TEST_F(CameraImportTest, DeletionThroughTheCameraTakesOnlyVerifiedFiles) {
  // Skipping: the second picture of the same second finds its name taken and is not copied.
  const auto result = Import({"--save-dir", Save("save"), "--min-size", "0", "--overwrite", "1",
                              "--delete", "2", "--camera", "disk:" + card()});
  ASSERT_EQ(result.status, 0) << result.err << result.out;
  std::set<std::string> left;
  for (const auto& [path, bytes] : Tree(card())) left.insert(path);
  // Five of the seven files are deleted. IMG_0002.JPG stays because no copy of it was made,
  // README.TXT because it was never imported.
  EXPECT_EQ(left,
            (std::set<std::string>{"DCIM/100CANON/IMG_0002.JPG", "DCIM/100CANON/README.TXT"}));
  EXPECT_NE(result.out.find("ファイルの削除  disk:" + card() + "/DCIM/101CANON/MVI_0100.MP4"),
            std::string::npos)
      << result.out;
}

TEST_F(CameraImportTest, ACamerasShotsAreListedAndOnlyTheChosenAreReadIn) {
  const auto listed = Import({"--min-size", "0", "--list", "--camera", "disk:" + card()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // One line per shot, by the camera's file times, paths from the camera's root.
  std::vector<std::string> lines;
  // Cuts the output at each newline; text after the last newline would not be counted as a line.
  for (size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(listed.out.substr(at, end - at));
  ASSERT_EQ(lines.size(), 4u) << listed.out;
  // Compares from column 19, just after a time such as 2007-01-01 12:00:00. The times themselves
  // are left out because these files carry the moment the test wrote them. Only the start of the
  // rest is matched, so further text on the line would not fail it.
  const auto has = [&](const std::string& tail) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.size() > tail.size() && line.compare(19, tail.size(), tail) == 0;
    });
  };
  EXPECT_TRUE(has("\tnew\tDCIM/100CANON/IMG_0001.CR2\tDCIM/100CANON/IMG_0001.JPG")) << listed.out;
  EXPECT_TRUE(has("\tnew\tDCIM/100CANON/MVI_0003.MOV\tDCIM/100CANON/MVI_0003.THM"));
  // This clip is the one file with a fixed time, so its whole line can be checked.
  EXPECT_NE(listed.out.find("2007-01-01 12:00:00\tnew\tDCIM/101CANON/MVI_0100.MP4\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir.str() + "/cache/lumidrop"));  // nothing was read in

  // The chosen lines back: the THM brings its movie; a path the camera lacks is an error line.
  const auto imported = Import({"--save-dir", Save("chosen"), "--min-size", "0", "--sort", "0",
                                "--rename", "0", "--files-from", "-", "--camera", "disk:" + card()},
                               "DCIM/100CANON/MVI_0003.THM\nDCIM/100CANON/IMG_0404.JPG\n");
  // The unknown path makes the run fail, yet the chosen shot is still imported, as the saved files
  // below show.
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("DCIM/100CANON/IMG_0404.JPG"), std::string::npos) << imported.err;
  std::vector<std::string> saved;
  for (const auto& [path, bytes] : Tree(Save("chosen"))) saved.push_back(path);
  // Without sorting and renaming, the files land directly in the save folder under their own
  // names. The map behind Tree is ordered by path, so the list can be compared as it is.
  EXPECT_EQ(saved, (std::vector<std::string>{"MVI_0003.MOV", "MVI_0003.THM"}));
  EXPECT_EQ(imported.out.find("選択されていない"), std::string::npos);  // never read in
}

TEST_F(CameraImportTest, NoCameraIsOneLineAndStatusOne) {
  // Status 1 stands for a camera that is not found, status 2 for options that cannot be combined.
  // The auto case expects that no camera is attached to the machine running the test.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--camera", "usb:999,999"}, 1, "カメラが見つかりません: usb:999,999"},
      {{"--camera", "disk:/no/such/folder"}, 1, "カメラが見つかりません: disk:/no/such/folder"},
      {{"--camera", "auto"}, 1, "カメラが見つかりません: auto"},
      {{"--camera", "disk:/x", "/y"}, 2, "転送元フォルダと --camera は同時に指定できません."},
      {{"--camera-model", "Directory Browse", "/y"}, 2, "--camera-model は --camera と一緒に"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--save-dir", Save("save")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = Import(args);
    EXPECT_EQ(result.status, c.status) << c.args[1];
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // An absent camera gives exactly one line on the error output, a usage error exactly two.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.status == 1 ? 1 : 2)
        << result.err;
  }
  // Checked after all the cases: none of the failed runs may have created the save folder.
  EXPECT_FALSE(fs::exists(Save("save")));
}

}  // namespace
}  // namespace lumidrop
