/*
 * Pins down which files a transfer takes, first by name alone and then over a folder tree. The
 * table sets extension lists against single names, and the tree test checks that counting applies
 * such a list at any depth.
 */
#include "engine/run/transfer_filter.h"
#include "engine/run/run_rules.h"

#include <gtest/gtest.h>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

// The list is compared with the end of the name, ignoring case: PEG takes a.jpeg and JPG takes
// IMGJPG without a dot. An empty list still takes JPG and TIF, but not MOV.
TEST(MatchesTransferExtension, Table) {
  const char* kDefault = "JPG,TIF,MOV,MPG,AVI,MP4";
  struct Case {
    const char* exts;
    const char* name;
    bool target;
  } cases[] = {
      {kDefault, "MVI_0001.MOV", true},
      {kDefault, "IMG_0001.jpg", true},
      {kDefault, "IMG_0001.THM", false},
      {"", "a.JPG", true},
      {"", "a.Tif", true},
      {"", "a.MOV", false},
      {" MOV ,\tAVI", "a.avi", true},
      {"JPEG", "a.jpeg", true},
      {"heic", "IMG_0001.HEIC", true},
      {"3GP", "clip.3gp", true},
      {"HEIC", "IMG_0001.HEIC.bak", false},
      {"CR3,NEF", "raw.nef", true},
      {".MOV", "a.MOV", false},
      {"PEG", "a.jpeg", true},
      {"JPG", "IMGJPG", true},
      {"MOV", "MOV", true},
      {"MO", "MO", false},
      {"MOV,,AVI", "x.AVI", true},
      {"ＪＰ", "写真.ＪＰ", true},
      {"ＪＰ", "写真ＪＰ", false},
      {"真.Ｍ", "写真.Ｍ", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesTransferExtension(c.exts, c.name), c.target) << c.exts << " " << c.name;
}

TEST(CountTargetFiles, CountsAtAnyDepthButNotHiddenFolders) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "DCIM/100CANON");
  std::filesystem::create_directories(dir / "DCIM/101CANON/deep");
  std::filesystem::create_directories(dir / "DCIM/.trash");
  for (const char* name :
       {"DCIM/100CANON/IMG_0001.JPG", "DCIM/100CANON/MVI_0002.MOV", "DCIM/100CANON/IMG_0001.THM",
        "DCIM/101CANON/deep/x.tif", "DCIM/.trash/IMG_0009.JPG", "DCIM/.hidden.JPG"})
    testing::WriteText(dir / name, "x");
  // The four are the JPG and the MOV in 100CANON, x.tif, and .hidden.JPG: a hidden file counts, a
  // hidden folder's content does not.
  EXPECT_EQ(CountTargetFiles((dir / "DCIM").string(), "JPG,TIF,MOV,MPG,AVI,MP4"), 4);
  EXPECT_EQ(CountTargetFiles((dir / "missing").string(), "JPG"), 0);
}

}  // namespace
}  // namespace lumidrop
