// A turned picture keeps everything its camera stored, consistent with the turn, or the
// picture is copied as it is: MPF previews and maps after the main picture, a maker's
// trailer, every EXIF block, XMP, thumbnails of every kind, unusual sampling.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "support/child_process.h"
#include "support/exif_layout.h"
#include "support/test_pictures.h"
#include "turn/jpeg_rotation.h"

namespace lumidrop {
namespace {

using testing::DecodedPicture;
using Bytes = std::vector<std::uint8_t>;

const char* const kSamsung = "Samsung GT-I9000 (Galaxy S).jpg";  // 640 x 480, 4:2:2

Bytes Camera(const char* name, std::uint16_t orientation) {
  Bytes jpeg = testing::ReadBytes(testing::TestDataDir() / "cameras" / name);
  const auto layout = testing::ReadExifLayout(jpeg);
  testing::WriteExifShort(jpeg, *layout, *layout->orientationValue, orientation);
  return jpeg;
}

// jpegtran's turn of a picture (perfect, every marker copied), for comparison.
std::optional<DecodedPicture> Jpegtran(const Bytes& jpeg, unsigned orientation) {
  static const char* const kOps[9][2] = {{},
                                         {},
                                         {"-flip", "horizontal"},
                                         {"-rotate", "180"},
                                         {"-flip", "vertical"},
                                         {"-transpose", nullptr},
                                         {"-rotate", "90"},
                                         {"-transverse", nullptr},
                                         {"-rotate", "270"}};
  testing::TempDir dir;
  testing::WriteBytes(dir / "in.jpg", jpeg);
  std::vector<std::string> argv = {"/usr/bin/jpegtran", "-perfect"};
  for (const char* op : kOps[orientation])
    if (op)
      argv.push_back(op);
  argv.insert(argv.end(), {"-outfile", (dir / "out.jpg").string(), (dir / "in.jpg").string()});
  if (testing::RunProcess(argv, {}).status != 0)
    return std::nullopt;
  return testing::DecodeJpeg(testing::ReadBytes(dir / "out.jpg"));
}

void Put32(Bytes& b, size_t at, std::uint32_t v, bool little) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (little ? 8 * i : 8 * (3 - i)));
}
std::uint32_t Get32(const Bytes& b, size_t at, bool little) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= std::uint32_t{b.at(at + static_cast<size_t>(i))} << (little ? 8 * i : 8 * (3 - i));
  return v;
}

// Where the first picture ends (after its EOI), found by scanning, independently of the program.
size_t FirstPictureEnd(const Bytes& jpeg) {
  size_t at = 2;
  while (jpeg.at(at + 1) != 0xDA) at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  for (at += 2;; ++at)
    if (jpeg.at(at) == 0xFF && jpeg.at(at + 1) == 0xD9)
      return at + 2;
}

// A big-endian MPF index as cameras write it, put after the first APP segment of main, with
// the pictures appended after main: entry 0 the main picture, then each of pictures.
struct MpfPicture {
  size_t start, size;
};
Bytes WithMpf(Bytes main, const std::vector<Bytes>& pictures) {
  const size_t count = pictures.size() + 1;
  Bytes mpf = {'M', 'P', 'F', 0, 'M', 'M', 0, 42, 0, 0, 0, 8};  // the index right after
  mpf.insert(mpf.end(), {0, 3});
  const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t n, std::uint32_t v) {
    const size_t at = mpf.size();
    mpf.insert(mpf.end(), {std::uint8_t(tag >> 8), std::uint8_t(tag), std::uint8_t(type >> 8),
                           std::uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0});
    Put32(mpf, at + 4, n, false);
    Put32(mpf, at + 8, v, false);
  };
  entry(0xB000, 7, 4, 0x30313030);  // "0100"
  entry(0xB001, 4, 1, static_cast<std::uint32_t>(count));
  const size_t mpEntry = mpf.size();
  entry(0xB002, 7, static_cast<std::uint32_t>(16 * count), 0);
  mpf.insert(mpf.end(), {0, 0, 0, 0});
  const size_t entries = mpf.size();
  Put32(mpf, mpEntry + 8, static_cast<std::uint32_t>(entries - 4), false);  // from the header
  mpf.resize(mpf.size() + 16 * count, 0);
  const size_t segmentAt = 4 + (size_t{main[4]} << 8 | main[5]);  // after the first APP
  const size_t length = mpf.size() + 2;
  Bytes segment = {0xFF, 0xE2, std::uint8_t(length >> 8), std::uint8_t(length)};
  segment.insert(segment.end(), mpf.begin(), mpf.end());
  main.insert(main.begin() + static_cast<long>(segmentAt), segment.begin(), segment.end());
  const size_t header = segmentAt + 8;
  const size_t firstEntry = segmentAt + 4 + entries;
  Put32(main, firstEntry, 0x20030000, false);
  Put32(main, firstEntry + 4, static_cast<std::uint32_t>(main.size()), false);
  size_t at = main.size();
  for (size_t i = 0; i < pictures.size(); ++i) {
    const size_t e = firstEntry + 16 * (i + 1);
    Put32(main, e, 0x00020001, false);
    Put32(main, e + 4, static_cast<std::uint32_t>(pictures[i].size()), false);
    Put32(main, e + 8, static_cast<std::uint32_t>(at - header), false);
    at += pictures[i].size();
  }
  for (const Bytes& p : pictures) main.insert(main.end(), p.begin(), p.end());
  return main;
}

// The pictures an MPF index lists, as read independently of the program: entry 0 first.
std::vector<MpfPicture> MpfPictures(const Bytes& jpeg) {
  std::vector<MpfPicture> pictures;
  size_t at = 2;
  while (jpeg.at(at + 1) != 0xDA) {
    const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (jpeg[at + 1] == 0xE2 && std::memcmp(&jpeg[at + 4], "MPF", 4) == 0) {
      const size_t header = at + 8;
      const bool little = jpeg[header] == 'I';
      const size_t ifd = header + Get32(jpeg, header + 4, little);
      const size_t n = little ? jpeg[ifd] | jpeg[ifd + 1] << 8 : jpeg[ifd] << 8 | jpeg[ifd + 1];
      for (size_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const unsigned tag = little ? jpeg[e] | jpeg[e + 1] << 8 : jpeg[e] << 8 | jpeg[e + 1];
        if (tag != 0xB002)
          continue;
        const size_t entries = header + Get32(jpeg, e + 8, little);
        for (size_t k = 0; k < Get32(jpeg, e + 4, little) / 16; ++k) {
          const size_t size = Get32(jpeg, entries + 16 * k + 4, little);
          const size_t offset = Get32(jpeg, entries + 16 * k + 8, little);
          pictures.push_back({k == 0 ? 0 : header + offset, size});
        }
      }
    }
    at += 2 + length;
  }
  return pictures;
}

Bytes Slice(const Bytes& b, size_t start, size_t size) {
  return Bytes(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(start + size));
}

TEST(TurnKeepsEverything, MpfPicturesAreTurnedWithTheMainPictureAndIndexedWhereTheyNowStand) {
  testing::ExifFields previewExif{true, "SAMSUNG", "GT-I9000", 6, "2010:07:01 12:00:00"};
  const Bytes preview = testing::MakeJpeg(320, 240, &previewExif, 3);
  const Bytes gainMap = testing::MakeJpeg(160, 112, nullptr, 4);
  for (const std::uint16_t orientation : {3, 6, 8}) {
    SCOPED_TRACE(orientation);
    const Bytes source = WithMpf(Camera(kSamsung, orientation), {preview, gainMap});
    ASSERT_EQ(MpfPictures(source).size(), 3u);
    const JpegTransform result = TransformJpeg(orientation, source);
    ASSERT_EQ(result.status, JpegTransform::kTransformed);
    const Bytes turned(result.jpeg.begin(), result.jpeg.end());
    const auto pictures = MpfPictures(turned);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].size, FirstPictureEnd(turned)) << "the main picture's own size";
    EXPECT_EQ(pictures[2].start + pictures[2].size, turned.size()) << "nothing dropped or added";
    const Bytes originals[] = {Slice(source, 0, FirstPictureEnd(source)), preview, gainMap};
    for (size_t i = 0; i < 3; ++i) {
      const Bytes picture = Slice(turned, pictures[i].start, pictures[i].size);
      const auto expected = Jpegtran(originals[i], orientation);
      ASSERT_TRUE(expected);
      const DecodedPicture got = testing::DecodeJpeg(picture);
      EXPECT_EQ(got.width, expected->width) << i;
      EXPECT_TRUE(got.rgb == expected->rgb) << "picture " << i << " is turned as jpegtran turns it";
    }
    const Bytes turnedPreview = Slice(turned, pictures[1].start, pictures[1].size);
    const auto layout = testing::ReadExifLayout(turnedPreview);
    EXPECT_EQ(testing::ReadExifValue(turnedPreview, *layout, *layout->orientationValue, 2), 1u);
  }
}

// Bytes after the main picture that no index lists (a maker note's preview, a phone's own
// trailer) may be pointed to from anywhere: they keep their offset in the file and their bytes,
// or the picture goes as it is. An item directory in XMP, which the turn would contradict,
// means the picture goes as it is.
TEST(TurnKeepsEverything, BytesOfTheirOwnAfterThePictureKeepTheirPlaceOrThePictureGoesAsItIs) {
  const Bytes trailer = [] {
    Bytes t = testing::MakeJpeg(160, 120, nullptr, 7);
    const std::string tail = "OWN TRAILER, offsets counted from the end";
    t.insert(t.end(), tail.begin(), tail.end());
    return t;
  }();
  int turned = 0;
  for (std::uint16_t orientation = 2; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    Bytes source = Camera(kSamsung, orientation);
    const size_t trailerAt = source.size();
    source.insert(source.end(), trailer.begin(), trailer.end());
    const JpegTransform result = TransformJpeg(orientation, source);
    if (result.status == JpegTransform::kNotTurned)
      continue;
    ASSERT_EQ(result.status, JpegTransform::kTransformed);
    ++turned;
    const Bytes out(result.jpeg.begin(), result.jpeg.end());
    ASSERT_EQ(out.size(), source.size());
    EXPECT_EQ(Slice(out, trailerAt, trailer.size()), trailer);
    EXPECT_TRUE(testing::DecodeJpeg(out).rgb ==
                Jpegtran(Slice(source, 0, trailerAt), orientation)->rgb);
  }
  EXPECT_GT(turned, 0);

  Bytes directory = Camera(kSamsung, 6);
  const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                          "<x:xmpmeta><rdf:Description xmlns:Container="
                          "\"http://ns.google.com/photos/1.0/container/\"/></x:xmpmeta>";
  const size_t length = xmp.size() + 2;
  Bytes segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
  segment.insert(segment.end(), xmp.begin(), xmp.end());
  directory.insert(directory.begin() + 2, segment.begin(), segment.end());
  directory.insert(directory.end(), trailer.begin(), trailer.end());
  EXPECT_EQ(TransformJpeg(6, directory).status, JpegTransform::kNotTurned);
}

Bytes XmpSegment(const std::string& packet) {
  const std::string payload = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + packet;
  const size_t length = payload.size() + 2;
  Bytes segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  return segment;
}

// Every place that says how to show the picture says 1 afterwards: both EXIF blocks (viewers
// differ in which they read) and XMP's tiff:Orientation as attribute and element, under any
// prefix; nothing else in them changes.
TEST(TurnKeepsEverything, EveryExifBlockAndXmpSayUpright) {
  testing::ExifFields exif{true, "NIKON", "D40", 6, "2006:12:16 12:42:05"};
  Bytes source = testing::MakeJpeg(64, 48, &exif, 1);
  testing::ExifFields second{false, "NIKON", "D40", 6, "2006:12:16 12:42:05"};
  const size_t firstEnd = 4 + (size_t{source[4]} << 8 | source[5]);
  testing::InsertExifSegment(source, firstEnd, second);
  const std::string attribute =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description "
      "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Orientation=\"6\" "
      "tiff:OrientationNote=\"6\"/></rdf:RDF></x:xmpmeta>";
  const std::string element =
      "<rdf:Description xmlns:t = 'http://ns.adobe.com/tiff/1.0/'><t:Orientation> 6 "
      "</t:Orientation></rdf:Description>";
  for (const std::string& packet : {attribute, element}) {
    const Bytes segment = XmpSegment(packet);
    source.insert(source.begin() + 2, segment.begin(), segment.end());
  }
  const JpegTransform result = TransformJpeg(6, source);
  ASSERT_EQ(result.status, JpegTransform::kTransformed);
  const std::string out(result.jpeg.begin(), result.jpeg.end());
  EXPECT_NE(out.find("tiff:Orientation=\"1\" tiff:OrientationNote=\"6\""), std::string::npos);
  EXPECT_NE(out.find("<t:Orientation> 1 </t:Orientation>"), std::string::npos);
  // Both EXIF blocks: find each "Exif\0\0" and read its IFD0 Orientation.
  int blocks = 0;
  for (size_t at = out.find(std::string("Exif\0\0", 6)); at != std::string::npos;
       at = out.find(std::string("Exif\0\0", 6), at + 1)) {
    Bytes block(result.jpeg.begin() + static_cast<long>(at) - 4, result.jpeg.end());
    block.insert(block.begin(), {0xFF, 0xD8});
    const auto layout = testing::ReadExifLayout(block);
    ASSERT_TRUE(layout && layout->orientationValue);
    EXPECT_EQ(testing::ReadExifValue(block, *layout, *layout->orientationValue, 2), 1u);
    ++blocks;
  }
  EXPECT_EQ(blocks, 2);
}

// An EXIF block of a 1990s camera: IFD0 with the orientation and the picture's size, IFD1 with
// an uncompressed RGB thumbnail of w x h in one strip.
Bytes UncompressedThumbnailExif(std::uint16_t orientation, int w, int h) {
  Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto ifd = [&](std::vector<std::array<std::uint32_t, 4>> entries) {
    t.push_back(std::uint8_t(entries.size()));
    t.push_back(0);
    for (const auto& [tag, type, count, value] : entries) {
      for (std::uint32_t v : {tag, type})
        t.insert(t.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
      for (std::uint32_t v : {count, value})
        t.insert(t.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                           std::uint8_t(v >> 24)});
    }
    t.insert(t.end(), {0, 0, 0, 0});  // next IFD, set below
  };
  ifd({{0x0100, 3, 1, 64}, {0x0101, 3, 1, 48}, {0x0112, 3, 1, orientation}});
  const size_t next = t.size() - 4;
  const std::uint32_t ifd1 = static_cast<std::uint32_t>(t.size());
  Put32(t, next, ifd1, true);
  const std::uint32_t bits = ifd1 + 2 + 12 * 9 + 4;
  const std::uint32_t strip = bits + 6;
  const std::uint32_t bytes = static_cast<std::uint32_t>(w * h * 3);
  ifd({{0x0100, 3, 1, std::uint32_t(w)},
       {0x0101, 3, 1, std::uint32_t(h)},
       {0x0102, 3, 3, bits},
       {0x0103, 3, 1, 1},
       {0x0106, 3, 1, 2},
       {0x0111, 4, 1, strip},
       {0x0115, 3, 1, 3},
       {0x0116, 3, 1, std::uint32_t(h)},
       {0x0117, 4, 1, bytes}});
  t.insert(t.end(), {8, 0, 8, 0, 8, 0});
  for (std::uint32_t i = 0; i < bytes; ++i) t.push_back(static_cast<std::uint8_t>(i));
  Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), t.begin(), t.end());
  return payload;
}

TEST(TurnKeepsEverything, AnUncompressedThumbnailIsTurnedWithThePicture) {
  const int w = 4, h = 3;
  for (const std::uint16_t orientation : {2, 3, 6, 8}) {
    SCOPED_TRACE(orientation);
    Bytes source = testing::MakeJpeg(64, 48, nullptr, 2, false, true);
    const Bytes payload = UncompressedThumbnailExif(orientation, w, h);
    const size_t length = payload.size() + 2;
    Bytes segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
    segment.insert(segment.end(), payload.begin(), payload.end());
    source.insert(source.begin() + 2, segment.begin(), segment.end());
    const JpegTransform result = TransformJpeg(orientation, source);
    ASSERT_EQ(result.status, JpegTransform::kTransformed);
    const Bytes out(result.jpeg.begin(), result.jpeg.end());
    ASSERT_EQ(Slice(out, 0, 12), Slice(source, 0, 12));
    const Bytes tiff = Slice(out, 12, payload.size() - 6);
    const Bytes before = Slice(payload, 6, payload.size() - 6);
    const size_t ifd1 = Get32(tiff, 8 + 2 + 36, true);
    const auto value = [&](const Bytes& b, int index) {  // IFD1's entry's first SHORT
      return b[ifd1 + 2 + 12 * size_t(index) + 8] | b[ifd1 + 2 + 12 * size_t(index) + 9] << 8;
    };
    const bool quarter = orientation >= 5;
    EXPECT_EQ(value(tiff, 0), quarter ? h : w);
    EXPECT_EQ(value(tiff, 1), quarter ? w : h);
    EXPECT_EQ(value(tiff, 7), quarter ? w : h) << "rows per strip: the whole thumbnail";
    EXPECT_EQ(tiff[8 + 2 + 24 + 8], 1) << "IFD0 says upright";
    // Each pixel stands where the turn puts it: pixel (x, y) of the source is the triple
    // 3 * (y * w + x) and its first byte tells it.
    const size_t strip = Get32(tiff, ifd1 + 2 + 12 * 5 + 8, true);
    const int outW = quarter ? h : w, outH = quarter ? w : h;
    for (int y = 0; y < outH; ++y) {
      for (int x = 0; x < outW; ++x) {
        int sx = x, sy = y;
        if (orientation == 2)
          sx = w - 1 - x;
        if (orientation == 3)
          sx = w - 1 - x, sy = h - 1 - y;
        if (orientation == 6)
          sx = y, sy = h - 1 - x;
        if (orientation == 8)
          sx = w - 1 - y, sy = x;
        EXPECT_EQ(tiff[strip + 3 * size_t(y * outW + x)], before[strip + 3 * size_t(sy * w + sx)])
            << x << "," << y;
      }
    }
  }
}

// A thumbnail in an EXIF block filled to near its 64 KiB limit, standing last or in the
// middle: turned within the block, or the whole picture goes as it is; never a turned picture
// with a sideways thumbnail.
TEST(TurnKeepsEverything, AThumbnailThatNoLongerFitsMeansTheWholePictureGoesAsItIs) {
  int unchanged = 0, turned = 0;
  for (const bool thumbnailLast : {true, false}) {
    for (std::uint16_t orientation = 2; orientation <= 8; ++orientation) {
      SCOPED_TRACE(std::to_string(orientation) + (thumbnailLast ? " last" : " middle"));
      Bytes source = Camera(kSamsung, orientation);
      auto layout = *testing::ReadExifLayout(source);
      const size_t segmentLength = layout.tiffSize + 8;
      const size_t filler = 65535 - segmentLength - (thumbnailLast ? 0 : 16);
      // Filler before the thumbnail moves it (its offset follows), or after it.
      const size_t at = layout.tiffStart + (thumbnailLast ? layout.thumbOffset : layout.tiffSize);
      source.insert(source.begin() + static_cast<long>(at), filler, 0x55);
      if (thumbnailLast)
        Put32(source, *layout.thumbOffsetValue, layout.thumbOffset + std::uint32_t(filler), true);
      const size_t newLength = segmentLength + filler;
      source[layout.tiffStart - 8] = std::uint8_t(newLength >> 8);
      source[layout.tiffStart - 7] = std::uint8_t(newLength);
      layout = *testing::ReadExifLayout(source);
      const Bytes thumbnail = testing::ThumbnailOf(source);
      ASSERT_FALSE(thumbnail.empty());

      const JpegTransform result = TransformJpeg(orientation, source);
      if (result.status == JpegTransform::kNotTurned) {
        ++unchanged;
        continue;
      }
      ASSERT_EQ(result.status, JpegTransform::kTransformed);
      ++turned;
      const Bytes out(result.jpeg.begin(), result.jpeg.end());
      const DecodedPicture got = testing::DecodeJpeg(testing::ThumbnailOf(out));
      const DecodedPicture original = testing::DecodeJpeg(thumbnail);
      EXPECT_EQ(got.width == original.width, orientation < 5) << "the thumbnail is turned too";
    }
  }
  EXPECT_GT(unchanged, 0) << "some turned thumbnails no longer fit";
  EXPECT_GT(turned, 0);
}

// All components sampled 2 x 1 at a width of no whole block: turned exactly where jpegtran
// turns it perfectly, copied as it is where it does not, never an error.
TEST(TurnKeepsEverything, TwoByOneSamplingAtAnOddWidthTurnsPerfectlyOrNotAtAll) {
  testing::TempDir dir;
  const int w = 1144 / 8, h = 64;  // 143: no whole 16-pixel block
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int i = 0; i < w * h * 3; ++i) ppm.push_back(static_cast<char>((i * 7) % 251));
  testing::WriteText(dir / "in.ppm", ppm);
  ASSERT_EQ(testing::RunProcess({"/usr/bin/cjpeg", "-sample", "2x1,2x1,2x1", "-outfile",
                                 (dir / "in.jpg").string(), (dir / "in.ppm").string()},
                                {})
                .status,
            0);
  const Bytes plain = testing::ReadBytes(dir / "in.jpg");
  int turned = 0, unchanged = 0;
  for (std::uint16_t orientation = 2; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    testing::ExifFields exif{true, "NIKON", "D40", orientation, "2006:12:16 12:42:05"};
    Bytes source = plain;
    testing::InsertExifSegment(source, 2, exif);
    const JpegTransform result = TransformJpeg(orientation, source);
    const auto expected = Jpegtran(source, orientation);
    if (!expected) {
      EXPECT_EQ(result.status, JpegTransform::kNotTurned);
      ++unchanged;
      continue;
    }
    ASSERT_EQ(result.status, JpegTransform::kTransformed);
    EXPECT_TRUE(testing::DecodeJpeg(Bytes(result.jpeg.begin(), result.jpeg.end())).rgb ==
                expected->rgb);
    ++turned;
  }
  EXPECT_GT(turned, 0);
  EXPECT_GT(unchanged, 0);
}

}  // namespace
}  // namespace lumidrop

namespace lumidrop {
namespace {

// After a quarter turn XMP's width and height trade values in place, lengths and all, so that the
// packet keeps its size: "4000" and "750" become "750" and "4000".
TEST(TurnKeepsEverything, XmpDimensionsTradeOnAQuarterTurn) {
  testing::ExifFields exif{true, "NIKON", "D40", 6, "2006:12:16 12:42:05"};
  Bytes source = testing::MakeJpeg(64, 48, &exif, 1);
  const std::string packet =
      "<rdf:Description xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
      "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" tiff:ImageWidth=\"4000\" "
      "tiff:ImageLength=\"750\"><exif:PixelXDimension>64</exif:PixelXDimension>"
      "<exif:PixelYDimension>48</exif:PixelYDimension></rdf:Description>";
  const Bytes segment = XmpSegment(packet);
  source.insert(source.begin() + 2, segment.begin(), segment.end());
  for (const unsigned orientation : {3u, 6u}) {
    SCOPED_TRACE(orientation);
    const JpegTransform result = TransformJpeg(orientation, source);
    ASSERT_EQ(result.status, JpegTransform::kTransformed);
    const std::string out(result.jpeg.begin(), result.jpeg.end());
    const bool quarter = orientation == 6;
    EXPECT_NE(out.find(quarter ? "tiff:ImageWidth=\"750\" tiff:ImageLength=\"4000\""
                               : "tiff:ImageWidth=\"4000\" tiff:ImageLength=\"750\""),
              std::string::npos);
    EXPECT_NE(out.find(quarter ? "<exif:PixelXDimension>48</exif:PixelXDimension>"
                                 "<exif:PixelYDimension>64</exif:PixelYDimension>"
                               : "<exif:PixelXDimension>64</exif:PixelXDimension>"
                                 "<exif:PixelYDimension>48</exif:PixelYDimension>"),
              std::string::npos);
  }
}

// A JFIF extension's JPEG thumbnail and an RGB one turn with the picture, their sizes traded.
TEST(TurnKeepsEverything, JfifExtensionThumbnailsAreTurned) {
  testing::ExifFields exif{true, "NIKON", "D40", 6, "2006:12:16 12:42:05"};
  Bytes source = testing::MakeJpeg(64, 48, &exif, 1, false, true);
  const Bytes thumb = testing::MakeJpeg(24, 16, nullptr, 3, false, true);
  const auto app0 = [](const Bytes& payload) {
    const size_t length = payload.size() + 2;
    Bytes segment = {0xFF, 0xE0, std::uint8_t(length >> 8), std::uint8_t(length)};
    segment.insert(segment.end(), payload.begin(), payload.end());
    return segment;
  };
  Bytes jpegExtension = {'J', 'F', 'X', 'X', 0, 0x10};
  jpegExtension.insert(jpegExtension.end(), thumb.begin(), thumb.end());
  Bytes rgbExtension = {'J', 'F', 'X', 'X', 0, 0x13, 3, 2};
  for (int i = 0; i < 3 * 2 * 3; ++i) rgbExtension.push_back(static_cast<std::uint8_t>(i));
  for (const Bytes& payload : {rgbExtension, jpegExtension}) {
    const Bytes segment = app0(payload);
    source.insert(source.begin() + 2, segment.begin(), segment.end());
  }
  const JpegTransform result = TransformJpeg(6, source);
  ASSERT_EQ(result.status, JpegTransform::kTransformed);
  const Bytes& out = result.jpeg;
  const auto find = [&](std::initializer_list<std::uint8_t> head) {
    return std::search(out.begin(), out.end(), head.begin(), head.end()) - out.begin();
  };
  // The JPEG thumbnail: 16 x 24 now, the source's pixels turned clockwise.
  const auto jpegAt = static_cast<size_t>(find({'J', 'F', 'X', 'X', 0, 0x10}));
  const size_t length = size_t{out[jpegAt - 2]} << 8 | out[jpegAt - 1];
  const Bytes turnedThumb(out.begin() + static_cast<long>(jpegAt + 6),
                          out.begin() + static_cast<long>(jpegAt - 2 + length));
  const DecodedPicture before = testing::DecodeJpeg(thumb),
                       after = testing::DecodeJpeg(turnedThumb);
  EXPECT_EQ(after.width, 16);
  EXPECT_EQ(after.height, 24);
  // Pixel (x, y) of the turned one is pixel (y, h - 1 - x) of the source.
  const auto at = [](const DecodedPicture& p, int x, int y) {
    return p.rgb[size_t(3 * (y * p.width + x))];
  };
  EXPECT_EQ(at(after, 0, 0), at(before, 0, 15));
  EXPECT_EQ(at(after, 15, 23), at(before, 23, 0));
  // The RGB one: 2 x 3, pixel (0, 0) is the source's (0, 1), whose first byte is 3 * 3.
  const auto rgbAt = static_cast<size_t>(find({'J', 'F', 'X', 'X', 0, 0x13}));
  EXPECT_EQ(out[rgbAt + 6], 2);
  EXPECT_EQ(out[rgbAt + 7], 3);
  EXPECT_EQ(out[rgbAt + 8], 9);
}

// An uncompressed YCbCr thumbnail (EXIF's 4:2:2 pairs of Y0 Y1 Cb Cr, as 1990s cameras wrote
// it) turns with the picture; its sizes trade on a quarter turn.
TEST(TurnKeepsEverything, AnUncompressedYCbCrThumbnailIsTurned) {
  const int w = 4, h = 2;
  Bytes payload = UncompressedThumbnailExif(6, w, h);
  Bytes tiff(payload.begin() + 6, payload.end());
  const size_t ifd1 = Get32(tiff, 8 + 2 + 36, true);
  // Photometric 6 (entry 4), samples as pairs: the strip holds w * h * 2 bytes, then 2 x 1
  // chroma in an extra entry written over the rows-per-strip one (entry 7).
  tiff[ifd1 + 2 + 12 * 4 + 8] = 6;
  const size_t rows = ifd1 + 2 + 12 * 7;
  const std::uint8_t subsampling[12] = {0x12, 0x02, 3, 0, 2, 0, 0, 0, 2, 0, 1, 0};
  std::memcpy(tiff.data() + rows, subsampling, 12);
  // Entries stay in tag order: 0x0212 after 0x0117, so swap entries 7 and 8.
  std::swap_ranges(tiff.begin() + static_cast<long>(rows),
                   tiff.begin() + static_cast<long>(rows + 12),
                   tiff.begin() + static_cast<long>(rows + 12));
  const size_t strip = Get32(tiff, ifd1 + 2 + 12 * 5 + 8, true);
  // Y values 10 * (x + 1) + y, chroma 100 + pair, 200 + pair.
  for (int y = 0; y < h; ++y)
    for (int pair = 0; pair < w / 2; ++pair) {
      const size_t unit = strip + 4 * size_t(y * w / 2 + pair);
      tiff[unit] = std::uint8_t(10 * (2 * pair + 1) + y);
      tiff[unit + 1] = std::uint8_t(10 * (2 * pair + 2) + y);
      tiff[unit + 2] = 100;
      tiff[unit + 3] = 200;
    }
  payload.resize(6);
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  Bytes source = testing::MakeJpeg(64, 48, nullptr, 2, false, true);
  const size_t length = payload.size() + 2;
  Bytes segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  source.insert(source.begin() + 2, segment.begin(), segment.end());
  const JpegTransform result = TransformJpeg(6, source);
  ASSERT_EQ(result.status, JpegTransform::kTransformed);
  const Bytes out = Slice(result.jpeg, 12, payload.size() - 6);
  EXPECT_EQ(out[ifd1 + 2 + 8], h) << "width";
  EXPECT_EQ(out[ifd1 + 2 + 12 + 8], w) << "height";
  // Turned clockwise: the new row 0 is the source's column 0 from the bottom: Y 11, 10.
  EXPECT_EQ(out[strip], 11);
  EXPECT_EQ(out[strip + 1], 10);
  EXPECT_EQ(out[strip + 2], 100);
  EXPECT_EQ(out[strip + 3], 200);
}

}  // namespace
}  // namespace lumidrop
