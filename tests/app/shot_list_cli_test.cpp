// lumidrop-import --list and --files-from: the card's shots as lines a script can filter, and
// the import of the shots a list names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/child_process.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh card from SetUp: four visible shots in two folders and one in a hidden
// folder. Import runs the real program on it, and SavedNames reads back what arrived.
class ShotListCliTest : public ::testing::Test {
 protected:
  std::string card() const { return dir.str() + "/card"; }
  std::string save() const { return dir.str() + "/save"; }
  // The input becomes the program's standard input, which is where "--files-from -" reads its
  // list.
  testing::ProcessResult Import(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), LUMIDROP_IMPORT_BINARY);
    const std::map<std::string, std::string> env = {{"HOME", dir.str() + "/home"},
                                                    {"XDG_CONFIG_HOME", dir.str() + "/config"},
                                                    {"XDG_DATA_HOME", dir.str() + "/data"},
                                                    {"TZ", "UTC"}};
    return testing::RunProcess(args, env, dir.str(), input);
  }
  // The last character of the time also goes to MakeJpeg, so that pictures get different values: a
  // time ending in 01 passes '1', which is 49. The time must not be empty.
  void Picture(const std::string& relative, const std::string& taken) {
    testing::ExifFields f{true, "Canon", "Canon EOS 5D", 1, taken};
    fs::create_directories(fs::path(card() + "/" + relative).parent_path());
    testing::WriteBytes(card() + "/" + relative, testing::MakeJpeg(32, 32, &f, taken.back()));
  }
  void File(const std::string& relative, const std::string& text) {
    fs::create_directories(fs::path(card() + "/" + relative).parent_path());
    testing::WriteText(card() + "/" + relative, text);
  }
  // Names come without their folders and sorted, because the order of directory iteration is
  // unspecified. Files directly in a .lumidrop folder are the program's own and left out. The save
  // folder must exist, or the iterator throws.
  std::vector<std::string> SavedNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(save()))
      if (e.is_regular_file() && e.path().parent_path().filename() != ".lumidrop")
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The three IMG_0001 files share a folder and a stem and so form one shot. The name with a tab
  // is there to test escaping, as tabs separate the fields of a listed line.
  void SetUp() override {
    Picture("DCIM/100CANON/IMG_0001.JPG", "2024:05:01 10:00:01");
    File("DCIM/100CANON/IMG_0001.CR2", "raw bytes");
    File("DCIM/100CANON/IMG_0001.XMP", "<x:xmpmeta/>");
    Picture("DCIM/100CANON/IMG_0002.JPG", "2024:05:02 11:00:02");
    Picture("DCIM/101CANON/IMG_0003.JPG", "2024:05:03 12:00:03");
    Picture("DCIM/101CANON/tab\there.JPG", "2024:05:04 13:00:04");
    Picture(".trash/IMG_0009.JPG", "2024:05:09 09:00:09");  // hidden: never walked
  }

  testing::TempDir dir;  // first: the options below name folders in it
  // The value of --delete has to stay last: the deletion test below replaces it through
  // args.back().
  const std::vector<std::string> common = {"--save-dir", save(), "--min-size", "0", "--sort", "0",
                                           "--rename",   "0",    "--delete",   "0"};
};

TEST_F(ShotListCliTest, ListsShotsInWalkOrderWithTheirTimesAndLedgerState) {
  // One line for the whole shot, with its files in name order. The CR2 holds plain text without a
  // date, so the time shown is the one from the JPG.
  const std::string first =
      "2024-05-01 10:00:01\tnew\tDCIM/100CANON/IMG_0001.CR2\tDCIM/100CANON/IMG_0001.JPG\t"
      "DCIM/100CANON/IMG_0001.XMP\n";
  auto args = common;
  args.push_back("--list");
  args.push_back(card());
  const auto listed = Import(args);
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The fields are time, state and then the paths relative to the card. The tab inside the last
  // name comes out as a backslash and a t, so a real tab is always a separator.
  EXPECT_EQ(listed.out, first +
                            "2024-05-02 11:00:02\tnew\tDCIM/100CANON/IMG_0002.JPG\n"
                            "2024-05-03 12:00:03\tnew\tDCIM/101CANON/IMG_0003.JPG\n"
                            "2024-05-04 13:00:04\tnew\tDCIM/101CANON/tab\\there.JPG\n");
  EXPECT_FALSE(fs::exists(save()));  // listing imports nothing

  // What was imported is marked.
  auto import = common;
  import.insert(import.end(), {"--files-from", "-", card()});
  ASSERT_EQ(Import(import, "DCIM/100CANON/IMG_0002.JPG\n").status, 0);
  // The same listing as before; only the shot named on standard input has changed its state.
  const auto again = Import(args);
  EXPECT_NE(again.out.find("2024-05-02 11:00:02\timported\tDCIM/100CANON/IMG_0002.JPG\n"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("2024-05-03 12:00:03\tnew\t"), std::string::npos) << again.out;
}

// The cases share one card and one ledger. IMG_0002 is imported again in later cases although the
// ledger already has it, so with these options naming a shot in the list is enough.
TEST_F(ShotListCliTest, FilesFromImportsTheListedShotsWhole) {
  struct Case {
    const char* what;
    std::string list;
    std::vector<std::string> saved;
    int status;
    const char* error;  // a line standard error must hold; empty: none
  };
  // Lines may be bare paths or whole lines of a listing, and the "\r\n" ending is accepted. In the
  // last case the file in .trash does exist, but hidden folders are not walked, so it is not
  // imported; the good line still is, with status 1.
  const std::vector<Case> cases = {
      {"a member brings its RAW and sidecar",
       "DCIM/100CANON/IMG_0001.CR2\n",
       {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0001.XMP"},
       0,
       ""},
      {"lines of the list, filtered, and an escaped name",
       "2024-05-02 11:00:02\tnew\tDCIM/100CANON/IMG_0002.JPG\n"
       "2024-05-04 13:00:04\tnew\tDCIM/101CANON/tab\\there.JPG\r\n",
       {"IMG_0002.JPG", "tab\there.JPG"},
       0,
       ""},
      {"an absolute path and ./",
       card() + "/DCIM/101CANON/IMG_0003.JPG\n./DCIM/100CANON/IMG_0002.JPG\n",
       {"IMG_0002.JPG", "IMG_0003.JPG"},
       0,
       ""},
      {"a path not on the card is an error line, the others go",
       "DCIM/100CANON/IMG_0002.JPG\nDCIM/100CANON/IMG_0404.JPG\n.trash/IMG_0009.JPG\n",
       {"IMG_0002.JPG"},
       1,
       "DCIM/100CANON/IMG_0404.JPG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, as SavedNames would otherwise count files from the case before.
    fs::remove_all(save());
    auto args = common;
    args.insert(args.end(), {"--files-from", "-", card()});
    const auto result = Import(args, c.list);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(SavedNames(), c.saved);
    // Tests the first character, so an empty text means that standard error has to be empty.
    if (*c.error)
      EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    else
      EXPECT_EQ(result.err, "");
  }
  // From a file; the shots not listed stay on the card however the deletion is set.
  testing::WriteText(dir.str() + "/list.txt", "DCIM/101CANON/IMG_0003.JPG\n");
  auto args = common;
  // Turns the 0 of --delete into 2. It has to happen before more arguments are added, while that
  // value is still the last one.
  args.back() = "2";
  args.insert(args.end(), {"--files-from", dir.str() + "/list.txt", card()});
  const auto deleting = Import(args);
  ASSERT_EQ(deleting.status, 0) << deleting.err;
  EXPECT_FALSE(fs::exists(card() + "/DCIM/101CANON/IMG_0003.JPG"));
  // Deletion covers only what this run imported; the unlisted shots stay, even those imported by
  // the cases above.
  EXPECT_TRUE(fs::exists(card() + "/DCIM/100CANON/IMG_0001.CR2"));
  EXPECT_TRUE(fs::exists(card() + "/DCIM/101CANON/tab\there.JPG"));
  // The arguments end with the list's path and the card, so the second from the end is the list.
  // One that cannot be opened gives status 2, unlike the 1 for a path not found on the card.
  args[args.size() - 2] = dir.str() + "/missing.txt";
  EXPECT_EQ(Import(args).status, 2);
}

}  // namespace
}  // namespace lumidrop
