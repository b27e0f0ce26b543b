#include "turn/jpeg_rotation.h"

#include "formats/jpeg_segments.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/child_process.h"
#include "support/exif_layout.h"
#include "support/many_scan_jpeg.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using testing::DecodedPicture;

// jpegtran's options for the transformation that turns each orientation upright.
std::vector<std::string> JpegtranOperation(unsigned orientation) {
  switch (orientation) {
    case 2:
      return {"-flip", "horizontal"};
    case 3:
      return {"-rotate", "180"};
    case 4:
      return {"-flip", "vertical"};
    case 5:
      return {"-transpose"};
    case 6:
      return {"-rotate", "90"};
    case 7:
      return {"-transverse"};
    case 8:
      return {"-rotate", "270"};
    default:
      return {};
  }
}

// The reference: jpegtran on the same file; nothing when it refuses (not perfect).
std::optional<std::vector<std::uint8_t>> Jpegtran(const std::vector<std::string>& options,
                                                  const std::string& source,
                                                  const std::string& dest) {
  std::vector<std::string> argv = {"/usr/bin/jpegtran", "-copy", "all"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"-outfile", dest, source});
  if (testing::RunProcess(argv, {}).status != 0)
    return std::nullopt;
  return testing::ReadBytes(dest);
}

// The EXIF block's bytes with the turned entries, the thumbnail and its entries cleared.
std::vector<std::uint8_t> UntouchedExifBytes(const std::vector<std::uint8_t>& jpeg) {
  const auto layout = testing::ReadExifLayout(jpeg);
  std::vector<std::uint8_t> tiff(
      jpeg.begin() + static_cast<long>(layout->tiffStart),
      jpeg.begin() + static_cast<long>(layout->tiffStart + layout->tiffSize));
  const auto clear = [&](std::optional<size_t> at, size_t bytes) {
    if (at)
      std::fill_n(tiff.begin() + static_cast<long>(*at - layout->tiffStart), bytes, 0);
  };
  clear(layout->orientationValue, 2);
  clear(layout->ifd1OrientationValue, 2);
  clear(layout->pixelXValue, 4);
  clear(layout->pixelYValue, 4);
  clear(layout->thumbOffsetValue, 4);
  clear(layout->thumbLengthValue, 4);
  if (layout->thumbLength) {
    // Padding after the thumbnail (zeros or fill bytes up to the block's end) is the turned
    // thumbnail's to take.
    size_t end = layout->thumbOffset + layout->thumbLength;
    if (std::all_of(tiff.begin() + static_cast<long>(end), tiff.end(),
                    [](std::uint8_t c) { return c == 0 || c == 0xFF; }))
      end = tiff.size();
    clear(layout->tiffStart + layout->thumbOffset, end - layout->thumbOffset);
  }
  return tiff;
}

void ExpectSameExifApartFromTheTurn(const std::vector<std::uint8_t>& source,
                                    const std::vector<std::uint8_t>& result,
                                    const std::string& what) {
  auto a = UntouchedExifBytes(source), b = UntouchedExifBytes(result);
  // The thumbnail may have grown or shrunk at the end of the block: the longer one's tail is
  // cleared thumbnail bytes.
  auto& longer = a.size() > b.size() ? a : b;
  const size_t common = std::min(a.size(), b.size());
  EXPECT_TRUE(std::all_of(longer.begin() + static_cast<long>(common), longer.end(),
                          [](std::uint8_t c) { return c == 0; }))
      << what;
  a.resize(common);
  b.resize(common);
  EXPECT_EQ(a, b) << what;
}

// Real camera pictures of both byte orders, the last of a size that is no whole number of
// blocks, with their orientation set to each value in turn.
TEST(RotateJpegLossless, EveryOrientationMatchesJpegtranPerfectAndTheExifTurnsWithIt) {
  testing::TempDir dir;
  const std::string src = (dir / "src.jpg").string(), dest = (dir / "dest.jpg").string(),
                    ref = (dir / "ref.jpg").string();
  int turned = 0, copiedUnchanged = 0;
  for (const char* camera :
       {"Samsung GT-I9000 (Galaxy S).jpg", "Casio EX-S1.jpg", "Sony DigitalMavica.jpg"}) {
    const auto original = testing::ReadBytes(testing::TestDataDir() / "cameras" / camera);
    const auto layout = testing::ReadExifLayout(original);
    ASSERT_TRUE(layout && layout->orientationValue && layout->thumbLength) << camera;
    for (unsigned orientation = 1; orientation <= 8; ++orientation) {
      const std::string what = std::string(camera) + ", orientation " + std::to_string(orientation);
      auto source = original;
      testing::WriteExifShort(source, *layout, *layout->orientationValue,
                              static_cast<std::uint16_t>(orientation));
      if (layout->ifd1OrientationValue)
        testing::WriteExifShort(source, *layout, *layout->ifd1OrientationValue,
                                static_cast<std::uint16_t>(orientation));
      testing::WriteBytes(src, source);
      const RotationOutcome outcome = RotateJpegLossless(orientation, src, dest);
      const auto result = testing::ReadBytes(dest);
      auto perfectOptions = JpegtranOperation(orientation);
      perfectOptions.push_back("-perfect");
      const auto reference = Jpegtran(perfectOptions, src, ref);
      if (!reference) {
        // Not a whole number of blocks for this turn: copied as it is, tag and all.
        EXPECT_EQ(outcome, RotationOutcome::kCopiedUnchanged) << what;
        EXPECT_EQ(result, source) << what;
        ++copiedUnchanged;
        continue;
      }
      ASSERT_EQ(outcome, RotationOutcome::kTurned) << what;
      ++turned;
      const DecodedPicture picture = testing::DecodeJpeg(result);
      const DecodedPicture expected = testing::DecodeJpeg(*reference);
      EXPECT_EQ(picture.width, expected.width) << what;
      EXPECT_EQ(picture.height, expected.height) << what;
      EXPECT_TRUE(picture.rgb == expected.rgb) << what << ": pixels differ from jpegtran";

      const auto turnedLayout = testing::ReadExifLayout(result);
      ASSERT_TRUE(turnedLayout) << what;
      EXPECT_EQ(testing::ReadExifValue(result, *turnedLayout, *turnedLayout->orientationValue, 2),
                1u)
          << what;
      if (turnedLayout->ifd1OrientationValue) {
        EXPECT_EQ(
            testing::ReadExifValue(result, *turnedLayout, *turnedLayout->ifd1OrientationValue, 2),
            1u)
            << what << ": the thumbnail's own orientation";
      }
      if (turnedLayout->pixelXValue) {
        // The camera's values (the Mavica's are its sensor's, not the file's), traded for a
        // quarter turn.
        const auto value = [&](const std::vector<std::uint8_t>& jpeg, bool x) {
          const auto l = *testing::ReadExifLayout(jpeg);
          return testing::ReadExifValue(jpeg, l, x ? *l.pixelXValue : *l.pixelYValue, l.pixelBytes);
        };
        const bool quarter = orientation >= 5;
        EXPECT_EQ(value(result, true), value(source, !quarter)) << what;
        EXPECT_EQ(value(result, false), value(source, quarter)) << what;
      }
      // The thumbnail is turned as jpegtran turns it, untrimmed.
      const auto thumbnail = testing::ThumbnailOf(source);
      testing::WriteBytes(dir / "thumb.jpg", thumbnail);
      const auto expectedThumb = testing::DecodeJpeg(
          *Jpegtran(JpegtranOperation(orientation), (dir / "thumb.jpg").string(), ref));
      const auto resultThumb = testing::DecodeJpeg(testing::ThumbnailOf(result));
      EXPECT_EQ(resultThumb.width, expectedThumb.width) << what;
      EXPECT_EQ(resultThumb.height, expectedThumb.height) << what;
      EXPECT_TRUE(resultThumb.rgb == expectedThumb.rgb) << what << ": thumbnail";
      ExpectSameExifApartFromTheTurn(source, result, what);
    }
  }
  EXPECT_GT(turned, 8);
  EXPECT_GT(copiedUnchanged, 0) << "the odd-sized picture is copied for some turns";
}

TEST(RotateJpegLossless, KeepsTheTimesOfTheSource) {
  testing::TempDir dir;
  testing::ExifFields f{true, "NIKON", "D40", 6, "2006:12:16 12:42:05"};
  const std::string src = (dir / "src.jpg").string(), dest = (dir / "dest.jpg").string();
  testing::WriteBytes(src, testing::MakeJpeg(96, 64, &f));
  const struct timespec times[2] = {{1000000000, 5}, {1166272925, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  testing::WriteText(dest, "an older file of that name");
  ASSERT_EQ(RotateJpegLossless(6, src, dest), RotationOutcome::kTurned);
  struct stat st;
  ASSERT_EQ(::stat(dest.c_str(), &st), 0);
  const DecodedPicture result = testing::DecodeJpeg(testing::ReadBytes(dest));
  EXPECT_EQ(result.width, 64);
  EXPECT_EQ(result.height, 96);
  EXPECT_EQ(st.st_mtim.tv_sec, 1166272925);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
}

// Whatever a file named .JPG holds, a picture that cannot be turned goes as it is, byte for
// byte, and says why; only a source that cannot be read fails, leaving nothing behind.
TEST(RotateJpegLossless, SourceThatCannotBeTurnedIsCopiedAsItIs) {
  testing::TempDir dir;
  testing::ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  const auto whole = testing::MakeJpeg(256, 256, &f);
  auto cutInData = whole;
  cutInData.resize(whole.size() * 2 / 3);
  // Cut before its frame header: the EXIF block and nothing after.
  size_t frame = 0;
  WalkJpegSegments(std::span<const unsigned char>(whole), [&](const JpegSegment& segment) {
    frame = static_cast<size_t>(segment.at);
    return segment.marker == 0xC0;
  });
  const std::vector<std::uint8_t> cutBeforeFrame(whole.begin(),
                                                 whole.begin() + static_cast<long>(frame));
  const struct {
    std::vector<std::uint8_t> bytes;
    NotTurnedReason reason;
  } cases[] = {
      {{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}, NotTurnedReason::kUnreadable},
      {{}, NotTurnedReason::kUnreadable},
      {{0xFF, 0xD8, 0xFF, 0xD9}, NotTurnedReason::kUnreadable},
      {cutBeforeFrame, NotTurnedReason::kUnreadable},
      {cutInData, NotTurnedReason::kDamaged},
  };
  for (const auto& c : cases) {
    testing::WriteBytes(dir / "bad.JPG", c.bytes);
    EXPECT_EQ(TransformJpeg(6, c.bytes).reason, c.reason);
    EXPECT_EQ(RotateJpegLossless(6, (dir / "bad.JPG").string(), (dir / "out.JPG").string()),
              RotationOutcome::kCopiedUnchanged);
    EXPECT_EQ(testing::ReadBytes(dir / "out.JPG"), c.bytes);
  }
  fs::remove(dir / "out.JPG");
  EXPECT_EQ(RotateJpegLossless(6, (dir / "missing.JPG").string(), (dir / "out.JPG").string()),
            RotationOutcome::kFailed);
  EXPECT_FALSE(fs::exists(dir / "out.JPG"));
}

// The block size a perfect turn needs is the frame's own: all components sampled 2 x 1 (which
// the library reports as if unsubsampled) make blocks 16 pixels wide.
TEST(JpegFrame, BlockSizeAndCoefficientMemoryFollowTheSamplingFactors) {
  const auto frameOf = [](std::vector<std::pair<int, int>> factors, int width, int height) {
    std::vector<unsigned char> jpeg = {0xFF,
                                       0xD8,
                                       0xFF,
                                       0xC0,
                                       0,
                                       0,
                                       8,
                                       static_cast<unsigned char>(height >> 8),
                                       static_cast<unsigned char>(height),
                                       static_cast<unsigned char>(width >> 8),
                                       static_cast<unsigned char>(width),
                                       static_cast<unsigned char>(factors.size())};
    for (size_t i = 0; i < factors.size(); ++i)
      jpeg.insert(jpeg.end(),
                  {static_cast<unsigned char>(i + 1),
                   static_cast<unsigned char>(factors[i].first << 4 | factors[i].second), 0});
    const size_t length = jpeg.size() - 4;
    jpeg[4] = static_cast<unsigned char>(length >> 8);
    jpeg[5] = static_cast<unsigned char>(length);
    return ReadJpegFrame(jpeg);
  };
  const auto allTwoByOne = frameOf({{2, 1}, {2, 1}, {2, 1}}, 1144, 800);
  ASSERT_TRUE(allTwoByOne);
  EXPECT_EQ(allTwoByOne->BlockWidth(), 16);
  EXPECT_EQ(allTwoByOne->BlockHeight(), 8);
  const auto yuv420 = frameOf({{2, 2}, {1, 1}, {1, 1}}, 4000, 3000);
  ASSERT_TRUE(yuv420);
  // Padded to whole rows of 16 x 16 blocks: 3000 lines take 3008.
  EXPECT_EQ(yuv420->CoefficientBytes(), (4000u * 3008 * 3 / 2) * 2);
  EXPECT_FALSE(frameOf({{5, 1}}, 64, 64)) << "a sampling factor beyond 4 is damage";
  EXPECT_FALSE(frameOf({{1, 1}}, 0, 64));
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

// Two stray bytes between segments (libjpeg skips them with a warning): turned as jpegtran
// -perfect turns the same file, and the result holds no stray bytes.
TEST(RotateJpegLossless, StrayBytesBetweenSegmentsAreLeftOutAndThePictureTurns) {
  testing::TempDir dir;
  testing::ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  auto source = testing::MakeJpeg(64, 48, &f, 5, false, /*fullChroma=*/true);
  size_t frame = 0;
  WalkJpegSegments(std::span<const unsigned char>(source), [&](const JpegSegment& segment) {
    frame = static_cast<size_t>(segment.at);
    return segment.marker == 0xC0;
  });
  source.insert(source.begin() + static_cast<long>(frame), {0x12, 0x34});
  const std::string src = (dir / "src.jpg").string(), ref = (dir / "ref.jpg").string();
  testing::WriteBytes(src, source);
  // jpegtran turns it, and says with its exit status 2 that it warned.
  ASSERT_EQ(testing::RunProcess({"/usr/bin/jpegtran", "-copy", "all", "-rotate", "90", "-perfect",
                                 "-outfile", ref, src},
                                {})
                .status,
            2);
  const auto reference = testing::ReadBytes(ref);

  const JpegTransform result = TransformJpeg(6, source);
  ASSERT_EQ(result.status, JpegTransform::kTransformed);
  EXPECT_FALSE(WithoutStrayBytes(result.jpeg));
  EXPECT_TRUE(testing::DecodeJpeg(result.jpeg).rgb == testing::DecodeJpeg(reference).rgb);
}

// The turn keeps a picture's coding in one pass: a progressive picture stays progressive and a
// baseline one stays baseline, coded as jpegtran -perfect codes it (no second pass to fit its
// Huffman tables).
TEST(RotateJpegLossless, KeepsProgressiveAndBaselineAsTheyAre) {
  testing::TempDir dir;
  testing::ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  const auto baseline = testing::MakeNoisyJpeg(256, 192, &f);
  const std::string src = (dir / "src.jpg").string(), out = (dir / "out.jpg").string();
  testing::WriteBytes(src, baseline);
  const auto progressive = Jpegtran({"-progressive"}, src, out);
  const auto plain = Jpegtran({"-rotate", "90", "-perfect"}, src, out);
  ASSERT_TRUE(progressive && plain);
  for (const auto* picture : {&baseline, &*progressive}) {
    const bool wasProgressive = ReadJpegFrame(*picture)->progressive;
    SCOPED_TRACE(wasProgressive ? "progressive" : "baseline");
    const JpegTransform result = TransformJpeg(6, *picture);
    ASSERT_EQ(result.status, JpegTransform::kTransformed);
    EXPECT_EQ(ReadJpegFrame(result.jpeg)->progressive, wasProgressive);
    if (!wasProgressive) {
      // A few bytes of turned EXIF aside, what jpegtran writes.
      EXPECT_LT(result.jpeg.size(), plain->size() + 256);
      EXPECT_GT(result.jpeg.size() + 256, plain->size());
    }
    EXPECT_TRUE(testing::DecodeJpeg(result.jpeg).rgb == testing::DecodeJpeg(*plain).rgb);
  }
}

// A picture whose scans would cost minutes of CPU (hundreds of nearly empty ones, as crafted
// files have) is copied unchanged with its reason, at once; up to the bound it is turned.
TEST(RotateJpegLossless, PicturesWithMoreScansThanCamerasWriteAreNotTurned) {
  const auto cost = ReadJpegScanCost(testing::MakeManyScanJpeg(64, 48, 10));
  ASSERT_TRUE(cost);
  EXPECT_EQ(cost->scans, 10);
  EXPECT_EQ(cost->blockVisits, 10u * 8 * 6);

  const struct {
    int width, height, scans;
    JpegTransform::Status status;
  } cases[] = {
      {64, 64, kMaxTurnScans, JpegTransform::kTransformed},
      {64, 64, kMaxTurnScans + 1, JpegTransform::kNotTurned},
      {2048, 2048, 490, JpegTransform::kNotTurned},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scans);
    auto jpeg = testing::MakeManyScanJpeg(c.width, c.height, c.scans);
    const testing::ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
    testing::InsertExifSegment(jpeg, 2, f);
    EXPECT_TRUE(testing::EndsWithinCpuSeconds(
        [&] {
          const JpegTransform result = TransformJpeg(6, jpeg);
          const bool expected =
              result.status == c.status && (c.status == JpegTransform::kTransformed ||
                                            result.reason == NotTurnedReason::kTooManyScans);
          ::_exit(expected ? 0 : 1);
        },
        2));
  }
}

}  // namespace
}  // namespace lumidrop
