/*
 * Checks the file-system helpers that prepare a destination: creating a chain of folders,
 * comparing two files byte for byte, building a numbered name and choosing a free one. The tests
 * that touch the disk do so with real files in a temporary folder. MakeUniqueName is tried as the
 * step before a copy: it rewrites the destination passed to it and answers 1 when the copy should
 * go on, 0 when the source's bytes are already there. The tests do the copying themselves, so that
 * the next call meets the result.
 */
#include "engine/run/destination_folders.h"

#include <gtest/gtest.h>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

TEST(EnsureFolderChain, CreatesMissingLevelsIncludingTheSaveFolder) {
  testing::TempDir dir;
  // The doubled separator makes an empty level and the trailing one another; both have to be
  // passed over, not treated as folders.
  const std::string chain = dir.str() + "/save//2006年/2006年01月/2006-01-02/";
  EXPECT_TRUE(EnsureFolderChain(chain));
  EXPECT_TRUE(fs::is_directory(dir / "save/2006年/2006年01月/2006-01-02"));
  EXPECT_TRUE(EnsureFolderChain(chain));  // existing chain
  // An empty chain has nothing to create and counts as success.
  EXPECT_TRUE(EnsureFolderChain(""));
}

TEST(EnsureFolderChain, FailsWhereAFileStandsInTheWay) {
  testing::TempDir dir;
  testing::WriteText(dir / "blocked", "x");
  EXPECT_FALSE(EnsureFolderChain(dir.str() + "/blocked/sub/"));
  EXPECT_FALSE(fs::exists(dir / "blocked/sub"));
}

TEST(FilesEqual, ComparesSizesAndEveryByte) {
  testing::TempDir dir;
  // The blocks differ in their last byte only, so a comparison that stops early would call them
  // equal.
  std::vector<std::uint8_t> block(65536, 7), other = block;
  other.back() = 8;
  std::vector<std::uint8_t> twoBlocks(65536 * 2 + 10, 1), twoOther = twoBlocks;
  // Index 65541 lies past the first 65536 bytes, so a comparison of that first stretch alone
  // misses the difference.
  twoOther[65536 + 5] = 2;
  struct Case {
    std::vector<std::uint8_t> a, b;
    bool equal;
  } cases[] = {{{}, {}, true},
               {block, block, true},
               {block, other, false},
               {twoBlocks, twoOther, false},
               {{1, 2}, {1, 2, 3}, false}};
  // Both names are reused, so each write has to replace the whole of the longer content before it.
  for (const Case& c : cases) {
    testing::WriteBytes(dir / "a", c.a);
    testing::WriteBytes(dir / "b", c.b);
    EXPECT_EQ(FilesEqual((dir / "a").string(), (dir / "b").string()), c.equal) << c.a.size();
  }
  EXPECT_FALSE(FilesEqual((dir / "a").string(), (dir / "missing").string()));
  fs::create_directory(dir / "folder");
  // A folder is not equal even to itself: only files that can be read compare as equal.
  EXPECT_FALSE(FilesEqual((dir / "folder").string(), (dir / "folder").string()));
}

TEST(NumberedName, WidthFollowsFigure) {
  // Figures 1 to 5 pad the number to that many digits and 0 pads nothing, while 9 and -1 both give
  // five digits. A number longer than its width stays whole: 123 with figure 2 gives _123.
  struct Case {
    int figure;
    unsigned number;
    const char* expected;
  } cases[] = {{0, 0, "/d/IMG_0001_0.JPG"},       {0, 12, "/d/IMG_0001_12.JPG"},
               {1, 1, "/d/IMG_0001_1.JPG"},       {2, 1, "/d/IMG_0001_01.JPG"},
               {3, 12, "/d/IMG_0001_012.JPG"},    {4, 12, "/d/IMG_0001_0012.JPG"},
               {5, 12, "/d/IMG_0001_00012.JPG"},  {9, 12, "/d/IMG_0001_00012.JPG"},
               {-1, 12, "/d/IMG_0001_00012.JPG"}, {2, 123, "/d/IMG_0001_123.JPG"}};
  for (const Case& c : cases)
    EXPECT_EQ(NumberedName("/d/IMG_0001.JPG", c.number, c.figure), c.expected) << c.figure;
  // The dot belongs to the folder, so it must not be taken for the start of an extension: the
  // number goes at the very end.
  EXPECT_EQ(NumberedName("/d.x/MVI", 3, 2), "/d.x/MVI_03");
}

TEST(MakeUniqueName, NumberedSeriesStartsAtZeroAndSkipsKnownBytes) {
  testing::TempDir dir;
  const std::string plain = dir.str() + "/IMG_0001.JPG";
  auto source = [&](const std::string& name, const std::string& text) {
    testing::WriteText(dir / name, text);
    return (dir / name).string();
  };
  testing::WriteText(plain, "first");
  // "second" and "third!" are both six bytes long, so only their bytes tell them apart.
  const std::string second = source("s2", "second"), third = source("s3", "third!"),
                    first = source("s1", "first");

  std::string dest = plain;
  // Other bytes hold the plain name, so that file is renamed to _00 and the new one is given _01.
  ASSERT_EQ(MakeUniqueName(dest, second, 2), 1);
  EXPECT_EQ(dest, dir.str() + "/IMG_0001_01.JPG");
  EXPECT_FALSE(fs::exists(plain));
  EXPECT_TRUE(fs::exists(dir / "IMG_0001_00.JPG"));
  fs::copy_file(second, dest);

  // The plain name is free by now, but the series exists: _00 and _01 hold other bytes, so the
  // answer is _02 and not the plain name.
  dest = plain;
  ASSERT_EQ(MakeUniqueName(dest, third, 2), 1);
  EXPECT_EQ(dest, dir.str() + "/IMG_0001_02.JPG");
  fs::copy_file(third, dest);

  // The destination is set back before each call because the call may change it. These bytes
  // already stand in _01, and those of the first file in _00.
  dest = plain;
  EXPECT_EQ(MakeUniqueName(dest, second, 2), 0);
  dest = plain;
  EXPECT_EQ(MakeUniqueName(dest, first, 2), 0);
}

TEST(MakeUniqueName, IdenticalFileUnderThePlainNameIsSkippedWithoutRenaming) {
  testing::TempDir dir;
  testing::WriteText(dir / "IMG.JPG", "same");
  testing::WriteText(dir / "src", "same");
  std::string dest = (dir / "IMG.JPG").string();
  EXPECT_EQ(MakeUniqueName(dest, (dir / "src").string(), 2), 0);
  EXPECT_TRUE(fs::exists(dir / "IMG.JPG"));
  EXPECT_FALSE(fs::exists(dir / "IMG_00.JPG"));

  std::string free = (dir / "NEW.JPG").string();
  EXPECT_EQ(MakeUniqueName(free, (dir / "src").string(), 2), 1);
  EXPECT_EQ(free, (dir / "NEW.JPG").string());
}

TEST(MakeUniqueName, FigureZeroGoesPastNine) {
  testing::TempDir dir;
  testing::WriteText(dir / "src", "new");
  // Takes the numbers 0 to 9 with contents unlike the source, so the search has to reach 10,
  // written without padding.
  for (int i = 0; i <= 9; ++i)
    testing::WriteText(dir / ("A_" + std::to_string(i) + ".JPG"), "old" + std::to_string(i));
  std::string dest = (dir / "A.JPG").string();
  EXPECT_EQ(MakeUniqueName(dest, (dir / "src").string(), 0), 1);
  EXPECT_EQ(dest, (dir / "A_10.JPG").string());
}

}  // namespace
}  // namespace lumidrop
