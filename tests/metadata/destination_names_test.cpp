/*
 * Runs MakeDestinationNames on small files written to a temporary folder and compares the folder,
 * file name and orientation it returns. The date comes from the EXIF head or, without one, from
 * the file's write time, while the maker and camera names pass through a resolver before they fill
 * the templates. SourceExtension is checked on bare path strings, with no file behind them.
 */
#include "metadata/destination_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

// Keeps the maker it is handed before overwriting both names, so a test can check what the lookup
// started from and also choose what %M and %C expand to.
class RenamingResolver : public SortingNameResolver {
 public:
  RenamingResolver(std::string maker, std::string camera) : maker_(maker), camera_(camera) {}
  void ResolveSortingNames(const std::string&, ExifInfo& info) override {
    seenMaker = info.Maker;
    info.Maker = maker_;
    info.Camera = camera_;
  }
  std::string seenMaker;

 private:
  std::string maker_, camera_;
};

TEST(MakeDestinationNames, DefaultTemplatesWithExifDate) {
  testing::TempDir dir;
  testing::ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  testing::WriteBytes(dir / "IMG_0001.JPG", testing::MakeJpeg(16, 16, &f));
  UnchangedSortingNames names;
  const auto result = MakeDestinationNames(names, (dir / "IMG_0001.JPG").string(),
                                           "@Y年\\@Y年@M月\\@Y-@M-@D", "@Y-@M-@D_@h-@m-@s");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Folder, "2006年\\2006年01月\\2006-01-02");
  EXPECT_EQ(result->FileName, "2006-01-02_03-04-05.JPG");
  EXPECT_EQ(result->Orientation, 6);
}

TEST(MakeDestinationNames, FileWithoutExifIsNamedByItsLocalWriteTimeAndUnknownNames) {
  testing::TempDir dir;
  const auto path = dir / "MVI_0002.mov";
  testing::WriteText(path, "not a picture");
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  // The access time is left alone and only the write time is set. Tokyo is nine hours ahead, so
  // 18:04:05 UTC becomes 03:04:05 on the next day, and a name built in UTC would differ in day and
  // hour.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1136138645, 0}};  // 2006-01-01 18:04:05 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  RenamingResolver names("m", "c");
  const auto result = MakeDestinationNames(names, path.string(), "%M", "@Y-@M-@D_@h-@m-@s");
  ::unsetenv("TZ");
  ::tzset();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->FileName, "2006-01-02_03-04-05.mov");
  EXPECT_EQ(names.seenMaker, kUnknownMaker);
  EXPECT_EQ(result->Orientation, 1);
  UnchangedSortingNames unchanged;
  EXPECT_FALSE(MakeDestinationNames(unchanged, (dir / "gone.JPG").string(), "@Y", "@Y"));
}

TEST(MakeDestinationNames, SortingNamesNeverAddOrClimbFolderLevels) {
  testing::TempDir dir;
  testing::WriteText(dir / "a.JPG", "x");
  // Separators and control characters each become one underscore. Dots survive inside a longer
  // name, but a name that is only "." or ".." becomes "_".
  struct Case {
    const char* maker;
    const char* expected;
  } cases[] = {{"../../x", ".._.._x"}, {"a/b", "a_b"},       {"..", "_"},         {".", "_"},
               {"a\\b", "a_b"},        {"t\tab\n", "t_ab_"}, {"ソニー", "ソニー"}};
  for (const Case& c : cases) {
    RenamingResolver names(c.maker, c.maker);
    const auto result = MakeDestinationNames(names, (dir / "a.JPG").string(), "%M\\%C", "%M");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Folder, std::string(c.expected) + "\\" + c.expected) << c.maker;
    EXPECT_EQ(result->FileName, std::string(c.expected) + ".JPG") << c.maker;
  }
}

TEST(SourceExtension, TakesTheLastDotOfTheLastComponent) {
  EXPECT_EQ(SourceExtension("/c/IMG_0001.JPG"), ".JPG");
  EXPECT_EQ(SourceExtension("/c/a.b.jpg"), ".jpg");
  // The dot belongs to the folder "c.d", so it gives no extension.
  EXPECT_EQ(SourceExtension("/c.d/MVI_0002"), "");
  EXPECT_EQ(SourceExtension("MVI"), "");
}

}  // namespace
}  // namespace lumidrop
