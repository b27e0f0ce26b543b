/*
 * Feeds byte vectors to ParseExifDateTime, which returns a time or nothing, and to ParseExifInfo,
 * which fills maker, camera and orientation and leaves the defaults for what it does not find. The
 * input comes from MakeJpeg, from a head laid out by hand, and from camera pictures cut to the
 * size the import reads. Both parsers see only the bytes passed in, so several tests place or cut
 * the data around that limit.
 */
#include "metadata/exif_reader.h"

#include <gtest/gtest.h>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

using testing::ExifFields;

// Gives both arms of a byte-order choice one type, since a bare brace list cannot be an operand of
// the conditional operator.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

TEST(ExifReader, BothByteOrdersGiveTheSameValues) {
  for (bool le : {true, false}) {
    ExifFields f{le, "Canon   ", "Canon IXY DIGITAL 800 IS", 6, "2006:01:02 03:04:05"};
    const auto jpeg = testing::MakeJpeg(32, 16, &f);
    const auto time = ParseExifDateTime(jpeg);
    ASSERT_TRUE(time) << le;
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(*time, (PictureTime{2006, 1, 2, 3, 4, 5}));
    ExifInfo info;
    ParseExifInfo(jpeg, info);
    EXPECT_EQ(info.Maker, "Canon");  // trailing blanks removed
    EXPECT_EQ(info.Camera, "Canon IXY DIGITAL 800 IS");
    EXPECT_EQ(info.Orientation, 6);
  }
}

TEST(ExifReader, ExifAfterAJfifSegmentIsFoundButNotFromByte100On) {
  ExifFields f{true, "NIKON", "E885", 3, "2001:02:03 04:05:06"};
  const auto jfif = testing::MakeJpeg(16, 16, &f, 0, /*jfifFirst=*/true);
  // Two bytes of start marker, 18 of JFIF segment and four of APP1 marker and length put "Exif" at
  // byte 24.
  ASSERT_EQ(std::string(jfif.begin() + 24, jfif.begin() + 28), "Exif");
  EXPECT_TRUE(ParseExifDateTime(jfif));

  auto late = testing::MakeJpeg(16, 16, &f);
  // A COM segment in front pushes "Exif" to byte 100.
  std::vector<std::uint8_t> comment = {0xFF, 0xFE, 0, 92};
  // The length 92 counts its own two bytes but not the marker, so the segment takes 94 bytes and
  // moves "Exif" from byte 6 to byte 100.
  comment.resize(94, 'x');
  late.insert(late.begin() + 2, comment.begin(), comment.end());
  ASSERT_EQ(std::string(late.begin() + 100, late.begin() + 104), "Exif");
  EXPECT_FALSE(ParseExifDateTime(late));
  ExifInfo info;
  ParseExifInfo(late, info);
  EXPECT_EQ(info.Maker, kUnknownMaker);
}

TEST(ExifReader, EntryLayoutFromTheRawBytes) {
  // Make of 6 bytes at T + 158, written by hand in both byte orders.
  for (bool le : {true, false}) {
    std::vector<std::uint8_t> head = {'E', 'x', 'i', 'f', 0, 0};
    head.insert(head.end(), {std::uint8_t(le ? 'I' : 'M'), std::uint8_t(le ? 'I' : 'M')});
    // Everything between the byte-order letters and the entry stays zero, including the places of
    // the TIFF number 42 and the IFD offset. The maker is still expected, so finding it must not
    // depend on them.
    head.resize(6 + 20, 0);
    // Tag 0x010F, type 2 (ASCII), count 6 and offset 0x9E, which is 158. Only the byte order
    // within each number differs between the two forms.
    const auto entry = le ? Bytes({0x0F, 0x01, 0x02, 0x00, 0x06, 0, 0, 0, 0x9E, 0, 0, 0})
                          : Bytes({0x01, 0x0F, 0x00, 0x02, 0, 0, 0, 0x06, 0, 0, 0, 0x9E});
    head.insert(head.end(), entry.begin(), entry.end());
    // Offsets count from the byte-order letters at byte 6, so the value starts at byte 164 of the
    // vector.
    head.resize(6 + 158, 0);
    // The explicit length 6 keeps the two NULs, which the plain literal would lose, and the parser
    // has to drop them from the name.
    for (char c : std::string("Sony\0\0", 6)) head.push_back(static_cast<std::uint8_t>(c));
    ExifInfo info;
    ParseExifInfo(head, info);
    EXPECT_EQ(info.Maker, "Sony") << le;
    EXPECT_EQ(info.Camera, kUnknownCamera);
    EXPECT_EQ(info.Orientation, 1);
  }
}

TEST(ExifReader, ShortValuesStandInTheEntryAndMissingPartsKeepDefaults) {
  ExifFields shortMake{true, "AB", std::nullopt, std::nullopt, "2006:01:02"};
  const auto jpeg = testing::MakeJpeg(16, 16, &shortMake);
  ExifInfo info;
  ParseExifInfo(jpeg, info);
  EXPECT_EQ(info.Maker, "AB");
  EXPECT_EQ(info.Camera, kUnknownCamera);
  EXPECT_EQ(info.Orientation, 1);
  EXPECT_EQ(*ParseExifDateTime(jpeg), (PictureTime{2006, 1, 2, 0, 0, 0}));

  ExifFields onlyOrientation{false, std::nullopt, std::nullopt, 6, std::nullopt};
  ExifInfo info2;
  ParseExifInfo(testing::MakeJpeg(16, 16, &onlyOrientation), info2);
  // The head holds orientation 6 but no maker, camera or date, and the default 1 still stands.
  EXPECT_EQ(info2.Orientation, 1);
  EXPECT_EQ(info2.Maker, kUnknownMaker);
}

// Each number ends at its first non-digit, so "1x" gives month 1, and parts that are absent give
// 0. Of the 13-digit year only the first nine digits count, which keeps it within a 32-bit int,
// and the seventh number is ignored.
TEST(ExifReader, DateTextsAreReadLikeAtoiWithoutValidation) {
  struct Case {
    const char* text;
    PictureTime expected;
  } cases[] = {
      {"0000:00:00 00:00:00", {0, 0, 0, 0, 0, 0}},
      {"    :  :     :  :  ", {0, 0, 0, 0, 0, 0}},
      {"2006:1x:02 3", {2006, 1, 2, 3, 0, 0}},
      {"1234567890123:05:06 07:08:09:10", {123456789, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    ExifFields f{true, "X", "Y", 1, c.text};
    EXPECT_EQ(*ParseExifDateTime(testing::MakeJpeg(8, 8, &f)), c.expected) << c.text;
  }
}

TEST(ExifReader, ValuesBeyondTheBytesReadCountAsNotFound) {
  ExifFields f{true, "Pentax Corporation", "Optio", 8, "2004:09:04 19:52:06"};
  auto jpeg = testing::MakeJpeg(8, 8, &f);
  // Cut the head inside the IFD0 values: the heads are there, their values are not.
  std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + 60);
  ExifInfo info;
  ParseExifInfo(cut, info);
  EXPECT_EQ(info.Maker, kUnknownMaker);
  EXPECT_FALSE(ParseExifDateTime(cut));
  EXPECT_FALSE(ParseExifDateTime({}));
}

// One head mixes both encodings, so each text has to be judged by itself. The second byte of the
// maker is 0x5C, a backslash in ASCII, which must be read as half of a character.
TEST(ExifReader, MakerTextInCp932OrUtf8) {
  ExifFields sjis{true, std::string("\x83\x5c\x83\x6a\x81\x5b"),
                  "\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9", 1, std::nullopt};
  ExifInfo info;
  ParseExifInfo(testing::MakeJpeg(8, 8, &sjis), info);
  EXPECT_EQ(info.Maker, "ソニー");
  EXPECT_EQ(info.Camera, "カメラ");
}

TEST(ExifReader, RealCameraFiles) {
  struct Case {
    const char* file;
    const char* maker;
    const char* camera;
    int orientation;
    std::optional<PictureTime> date;
  } cases[] = {
      {"Canon PowerShot S330.jpg", "Canon", "Canon PowerShot S330", 1,
       PictureTime{2002, 11, 16, 15, 27, 1}},
      {"Casio EX-S1.jpg", "CASIO COMPUTER CO.,LTD.", "EX-S1", 1,
       PictureTime{2002, 7, 13, 0, 7, 18}},
      {"FujiFilm DX-5.jpg", "FUJIFILM", "DX-5", 1, PictureTime{}},
      {"Nikon E885.jpg", "NIKON", "E885", 1, PictureTime{}},
      {"Pentax Optio S4.jpg", "PENTAX Corporation", "PENTAX Optio S4", 1,
       PictureTime{2004, 9, 4, 19, 52, 6}},
      {"Samsung GT-I9000 (Galaxy S).jpg", "SAMSUNG", "GT-I9000", 6,
       PictureTime{2011, 4, 2, 18, 30, 10}},
      {"Nikon D40 (first 20000 bytes).jpg", "NIKON CORPORATION", "NIKON D40", 6, std::nullopt},
      {"Casio QV-7000SX.jpg", kUnknownMaker, kUnknownCamera, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    // The head the import reads of each file.
    auto head = testing::ReadBytes(testing::TestDataDir() / "cameras" / c.file);
    // Only longer files are cut, as resizing a shorter one would pad it with zeros it does not
    // have.
    if (head.size() > kExifHeadSize)
      head.resize(kExifHeadSize);
    ExifInfo info;
    ParseExifInfo(head, info);
    EXPECT_EQ(info.Maker, c.maker) << c.file;
    EXPECT_EQ(info.Camera, c.camera) << c.file;
    EXPECT_EQ(info.Orientation, c.orientation) << c.file;
    // Compares optionals, so PictureTime{} demands that a date was found, though without useful
    // values, while nullopt demands that none was.
    EXPECT_EQ(ParseExifDateTime(head), c.date) << c.file;
  }
}

}  // namespace
}  // namespace lumidrop
