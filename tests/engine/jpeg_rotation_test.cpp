/*
 * Checks the lossless turning of JPEG files against a reference worked out separately. TurnUpright
 * moves the decoded pixels of the source one by one, and MaxDifference compares them with the
 * decoded output of RotateJpegLossless. Further tests cover file times, pictures whose sides are
 * not whole blocks, and sources that cannot be turned or read.
 */
#include "engine/jpeg_rotation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using testing::DecodedPicture;

// Where the pixel (x, y) of the upright picture comes from in the stored one.
DecodedPicture TurnUpright(const DecodedPicture& in, unsigned orientation) {
  // Orientations 6 and 8 are quarter turns, so the sides change places: 64 x 40 becomes 40 x 64.
  const bool swaps = orientation == 6 || orientation == 8;
  DecodedPicture out{swaps ? in.height : in.width, swaps ? in.width : in.height, {}};
  out.rgb.resize(in.rgb.size());
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Orientations without a case below keep each pixel in its place, 5 and 7 among them.
      int sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = in.width - 1 - x;
          break;
        case 3:
          sx = in.width - 1 - x;
          sy = in.height - 1 - y;
          break;
        case 4:
          sy = in.height - 1 - y;
          break;
        case 6:
          // A quarter turn clockwise: with a stored picture of 64 x 40, the upright (0, 0) comes
          // from (0, 39), the bottom left corner.
          sx = y;
          sy = in.height - 1 - x;
          break;
        case 8:
          // A quarter turn the other way: the upright (0, 0) comes from (63, 0), the top right
          // corner.
          sx = in.width - 1 - y;
          sy = x;
          break;
        default:
          break;
      }
      // Pixels lie row by row with three bytes each. The cast to size_t comes before the
      // multiplication, so the index is not computed in int.
      for (int c = 0; c < 3; ++c)
        out.rgb[(static_cast<size_t>(y) * out.width + x) * 3 + c] =
            in.rgb[(static_cast<size_t>(sy) * in.width + sx) * 3 + c];
    }
  return out;
}

// Largest difference of one colour value; the decoders may round a turned block apart by one.
int MaxDifference(const DecodedPicture& a, const DecodedPicture& b) {
  // Two byte values differ by 255 at most, so 256 marks pictures of different size and exceeds
  // every limit used below. Returning here also keeps the loop from reading past the smaller one.
  if (a.width != b.width || a.height != b.height)
    return 256;
  int worst = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) worst = std::max(worst, std::abs(a.rgb[i] - b.rgb[i]));
  return worst;
}

TEST(RotateJpegLossless, EveryOrientationTurnsOutUprightWithItsExifBlock) {
  testing::TempDir dir;
  // 0 and 9 lie outside the EXIF range of 1 to 8 and have to come through unturned.
  for (unsigned orientation = 0; orientation <= 9; ++orientation) {
    testing::ExifFields f{orientation % 2 == 0, "Canon", "IXY",
                          static_cast<std::uint16_t>(orientation), "2006:01:02 03:04:05"};
    // With full chroma, 64 x 40 is exactly 8 by 5 blocks of 8 x 8 pixels, so no partial block at
    // an edge blurs the comparison.
    const auto source = testing::MakeJpeg(64, 40, &f, 0, false, /*fullChroma=*/true);
    const std::string src = (dir / "src.jpg").string(), dest = (dir / "dest.jpg").string();
    testing::WriteBytes(src, source);
    ASSERT_TRUE(RotateJpegLossless(orientation, src, dest)) << orientation;

    const auto result = testing::ReadBytes(dest);
    EXPECT_EQ(testing::ExifSegmentOf(result), testing::ExifSegmentOf(source)) << orientation;
    // 5 and 7 are left as they are, like 0, 1 and anything unknown.
    const unsigned expectedTurn =
        orientation >= 2 && orientation <= 8 && orientation != 5 && orientation != 7 ? orientation
                                                                                     : 1;
    const DecodedPicture expected = TurnUpright(testing::DecodeJpeg(source), expectedTurn);
    EXPECT_LE(MaxDifference(testing::DecodeJpeg(result), expected), 2) << orientation;
    // Makes sure the turn is visible at all: a test picture that looked alike both ways would let
    // an unturned result pass.
    if (expectedTurn != 1) {
      EXPECT_GT(MaxDifference(testing::DecodeJpeg(result), testing::DecodeJpeg(source)), 20);
    }
  }
}

TEST(RotateJpegLossless, KeepsTimesAndTransposesPartialBlocks) {
  testing::TempDir dir;
  testing::ExifFields f{true, "NIKON", "D40", 6, "2006:12:16 12:42:05"};
  const std::string src = (dir / "src.jpg").string(), dest = (dir / "dest.jpg").string();
  // Neither side is a multiple of 8 (100 = 12 * 8 + 4, 60 = 7 * 8 + 4), so partial blocks at the
  // edges have to be kept, not trimmed: the result must be 60 x 100.
  testing::WriteBytes(src, testing::MakeJpeg(100, 60, &f));
  // utimensat takes the access time first, then the modification time. Both carry nanoseconds to
  // show that the fraction is kept too.
  const struct timespec times[2] = {{1000000000, 5}, {1166272925, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  testing::WriteText(dest, "an older file of that name");
  ASSERT_TRUE(RotateJpegLossless(6, src, dest));
  struct stat st;
  // Taken before the file is read back, as reading may change the access time checked below.
  ASSERT_EQ(::stat(dest.c_str(), &st), 0);
  const DecodedPicture result = testing::DecodeJpeg(testing::ReadBytes(dest));
  EXPECT_EQ(result.width, 60);
  EXPECT_EQ(result.height, 100);
  EXPECT_EQ(st.st_mtim.tv_sec, 1166272925);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
}

TEST(RotateJpegLossless, SourceThatIsNoJpegLeavesNothingBehind) {
  testing::TempDir dir;
  testing::ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  auto truncated = testing::MakeJpeg(256, 256, &f);
  truncated.resize(truncated.size() * 2 / 3);
  // Plain text, an empty file, and JPEG markers with no picture between them.
  const std::vector<std::vector<std::uint8_t>> broken = {
      {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}, {}, {0xFF, 0xD8, 0xFF, 0xD9}};
  for (const auto& bytes : broken) {
    testing::WriteBytes(dir / "bad.JPG", bytes);
    EXPECT_FALSE(RotateJpegLossless(6, (dir / "bad.JPG").string(), (dir / "out.JPG").string()));
    // The source may be the only entry in the folder: neither a destination nor a temporary file
    // stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
  EXPECT_FALSE(RotateJpegLossless(6, (dir / "missing.JPG").string(), (dir / "out.JPG").string()));
  // A picture cut short is damage the library gets over with a warning: it is still turned.
  testing::WriteBytes(dir / "cut.JPG", truncated);
  EXPECT_TRUE(RotateJpegLossless(6, (dir / "cut.JPG").string(), (dir / "out.JPG").string()));
}

}  // namespace
}  // namespace lumidrop
