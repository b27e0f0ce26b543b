/*
 * Checks how the maker and camera names of a picture are replaced by sorting names, from the
 * database in memory or else from the user's answer. ScriptedPrompt stands in for the user and
 * logs each call, so a test can compare both the questions and their order. For a new name that
 * order is notice, hide, ask, show, first for the maker and then for the camera. A new name goes
 * into the database in memory and into its file, which the tests read back with LoadMakerCameraDb.
 */
#include "metadata/sorting_name_resolution.h"

#include <gtest/gtest.h>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

// Answers every question with a fixed name and records what happened, in order.
class ScriptedPrompt : public NewNamePrompt {
 public:
  void NotifyNewName(NewNameKind kind) override {
    events.push_back(kind == NewNameKind::kMaker ? "notice maker" : "notice camera");
    // Runs in the middle of ResolveSortingNames, which lets a test look at the database file
    // between the maker and the camera.
    if (onNotice)
      onNotice(kind);
  }
  std::string AskSortName(NewNameKind kind, const std::string& path,
                          const std::string& exifName) override {
    events.push_back(std::string(kind == NewNameKind::kMaker ? "ask maker " : "ask camera ") +
                     exifName + " for " + path);
    // An empty answer accepts the proposal, so a script cannot use it to choose a blank sorting
    // name.
    return answer.empty() ? exifName : answer;
  }
  void HideProgressWindow() override { events.push_back("hide"); }
  void ShowProgressWindow() override { events.push_back("show"); }

  std::vector<std::string> events;
  std::string answer;
  std::function<void(NewNameKind)> onNotice;
};

TEST(ResolveSortingNames, KnownNamesAnswerWithoutQuestions) {
  MakerCameraDb db;
  AppendEntry(db.Makers, "Canon", "キヤノン");
  // The lookup ignores case and takes the first match: "CANON" finds "Canon" above and never
  // reaches this entry, although its spelling is exact.
  AppendEntry(db.Makers, "CANON", "never");
  // An empty sorting name is a valid answer. It must come back as it is and not count as a missing
  // entry.
  AppendEntry(db.Cameras, "IXY", "");
  ScriptedPrompt prompt;
  ExifInfo info;
  info.Maker = "CANON";
  info.Camera = "ixy";
  ResolveSortingNames(prompt, "/nonexistent/db.txt", "/card/a.JPG", info, db);
  EXPECT_EQ(info.Maker, "キヤノン");
  EXPECT_EQ(info.Camera, "");
  EXPECT_TRUE(prompt.events.empty());
}

TEST(ResolveSortingNames, NewMakerAndModelAreAskedSavedAndNotAskedAgain) {
  testing::TempDir dir;
  const std::string dbPath = (dir / "MakerAndCameraDB.txt").string();
  MakerCameraDb db;
  ScriptedPrompt prompt;
  prompt.answer = "ソニー";
  // When the camera is announced, the maker has already been written, alone.
  std::vector<std::string> makersOnDiskAtCameraNotice;
  prompt.onNotice = [&](NewNameKind kind) {
    if (kind != NewNameKind::kCamera)
      return;
    MakerCameraDb onDisk;
    // A failed assertion leaves only this lambda. The list then stays empty, and the comparison
    // after the call fails as well.
    ASSERT_EQ(LoadMakerCameraDb(dbPath, onDisk), DbLoad::kLoaded);
    EXPECT_TRUE(onDisk.Cameras.empty());
    for (const auto& e : onDisk.Makers) makersOnDiskAtCameraNotice.push_back(e.SortName);
  };
  ExifInfo first;
  first.Maker = "SONY";
  first.Camera = "DSC-W1";
  ResolveSortingNames(prompt, dbPath, "/card/1.JPG", first, db);
  EXPECT_EQ(makersOnDiskAtCameraNotice, std::vector<std::string>{"ソニー"});
  const std::vector<std::string> expected = {
      "notice maker",  "hide", "ask maker SONY for /card/1.JPG",    "show",
      "notice camera", "hide", "ask camera DSC-W1 for /card/1.JPG", "show"};
  EXPECT_EQ(prompt.events, expected);
  EXPECT_EQ(first.Maker, "ソニー");

  // The second picture uses the same db, so its names are found in memory and the log keeps its
  // eight events.
  ExifInfo second;
  second.Maker = "SONY";
  second.Camera = "DSC-W1";
  ResolveSortingNames(prompt, dbPath, "/card/2.JPG", second, db);
  EXPECT_EQ(prompt.events.size(), expected.size());
  MakerCameraDb onDisk;
  LoadMakerCameraDb(dbPath, onDisk);
  ASSERT_EQ(onDisk.Cameras.size(), 1u);
  EXPECT_EQ(onDisk.Cameras[0].ExifName, "DSC-W1");
  // The script gives one answer to both questions, which is why the camera is stored under the
  // maker's text.
  EXPECT_EQ(onDisk.Cameras[0].SortName, "ソニー");
}

TEST(ResolveSortingNames, PicturesWithoutExifAskForTheUnknownNamesOnce) {
  MakerCameraDb db;
  ScriptedPrompt prompt;  // answers with the proposal, as Escape does
  for (int i = 0; i < 2; ++i) {
    // Left untouched, unlike the Model set to an empty string in
    // ABlankModelStaysBlankWithoutAQuestion: a name that was never set is asked about under the
    // unknown name.
    ExifInfo info;
    ResolveSortingNames(prompt, "/nonexistent/db.txt", "/card/MVI.MOV", info, db);
    EXPECT_EQ(info.Maker, kUnknownMaker);
    EXPECT_EQ(info.Camera, kUnknownCamera);
  }
  // Two names with four events each, all from the first round. The second round finds both in
  // memory.
  EXPECT_EQ(prompt.events.size(), 8u);
  EXPECT_EQ(prompt.events[2], std::string("ask maker ") + kUnknownMaker + " for /card/MVI.MOV");
  EXPECT_EQ(db.Makers.size(), 1u) << "kept in memory although the file cannot be written";
}

// A picture whose camera wrote its Model blank: the camera name stays blank, with no question
// and no entry for a blank name.
TEST(ResolveSortingNames, ABlankModelStaysBlankWithoutAQuestion) {
  testing::TempDir dir;
  const std::string dbPath = (dir / "MakerAndCameraDB.txt").string();
  MakerCameraDb db;
  AppendEntry(db.Makers, "Canon", "キヤノン");
  ScriptedPrompt prompt;
  ExifInfo info;
  info.Maker = "Canon";
  info.Camera = "";
  ResolveSortingNames(prompt, dbPath, "/card/IMG_0001.JPG", info, db);
  EXPECT_EQ(info.Maker, "キヤノン");
  EXPECT_EQ(info.Camera, "");
  EXPECT_TRUE(prompt.events.empty());
  EXPECT_TRUE(db.Cameras.empty());
  // The path could have been written, so a missing file shows that nothing was saved.
  EXPECT_FALSE(std::filesystem::exists(dbPath));
}

}  // namespace
}  // namespace lumidrop
