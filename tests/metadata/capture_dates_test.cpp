// The shooting date, maker and model of every format cameras and phones write, read from real
// sample files (tests/data and the shared camera fixtures: metadata-extractor's public sample
// collection, "free to use however you wish") and from small files laid out as the formats
// define where no public sample could be kept here (TIFF-based RAW, AVI with IDIT).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "metadata/destination_names.h"
#include "metadata/file_facts.h"
#include "metadata/library_facts.h"
#include "metadata/zoned_time.h"
#include "support/child_process.h"
#include "support/scoped_time_zone.h"
#include "support/test_movies.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file's facts as the import reads them, with its write time set to a known value first.
constexpr std::time_t kWriteTime = 1700000000;  // 2023-11-14 22:13:20 UTC

// A file's facts as naming sees them: the unknown maker's and camera's names where it has none.
struct Named {
  std::optional<PictureTime> Time;
  bool CaptureDated = false;
  std::string Maker, Camera;
  bool IsMovie = false;
  unsigned Orientation = 1;
};

Named FactsOf(const fs::path& path) {
  testing::TempDir dir;
  const fs::path copy = dir / path.filename();
  fs::copy_file(path, copy);
  const struct timespec times[2] = {{kWriteTime, 0}, {kWriteTime, 0}};
  ::utimensat(AT_FDCWD, copy.c_str(), times, 0);
  const int fd = ::open(copy.c_str(), O_RDONLY);
  struct stat st;
  ::fstat(fd, &st);
  const CaptureFacts facts = ReadCaptureFacts(fd, st);
  ::close(fd);
  return Named{facts.time,
               facts.CaptureDated(),
               facts.maker.value_or(kUnknownMaker),
               facts.model.value_or(kUnknownCamera),
               facts.IsMovie(),
               facts.orientation.value_or(1)};
}

Named FactsOfBytes(const Bytes& bytes, const std::string& name = "file") {
  testing::TempDir dir;
  testing::WriteBytes(dir / name, bytes);
  return FactsOf(dir / name);
}

std::string Text(const PictureTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  return text;
}

using TimeZone = testing::ScopedTimeZone;

fs::path Fixture(const std::string& relative) {
  return testing::TestDataDir() / relative;
}

TEST(CaptureDates, RealSamplesOfEveryKind) {
  const TimeZone utc("UTC");
  struct Case {
    const char* file;
    const char* time;  // empty: the write time, no shooting date
    const char* maker;
    const char* model;
    bool movie;
  } cases[] = {
      {"media/IMG_2927.HEIC", "2020-05-04 18:39:11", "Apple", "iPhone 11 Pro", false},
      {"media/Nikon D1X.webp", "2003-08-06 18:04:34", "NIKON CORPORATION", "NIKON D1X", false},
      {"media/with-gps.mov", "2019-07-24 11:25:40", "Apple", "iPhone 6", true},
      {"media/with-gps.mp4", "2017-02-22 08:20:28", kUnknownMaker, kUnknownCamera, true},
      {"media/sample.3gp", "2005-10-28 17:36:40", kUnknownMaker, kUnknownCamera, true},
      {"cameras/Canon PowerShot S330.jpg", "2002-11-16 15:27:01", "Canon", "Canon PowerShot S330",
       false},
      // A zero and a blank date are no dates.
      {"cameras/Nikon E885.jpg", "", "NIKON", "E885", false},
      {"cameras/FujiFilm DX-5.jpg", "", "FUJIFILM", "DX-5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = Fixture(c.file);
    if (!fs::exists(path)) {
      ADD_FAILURE() << "sample missing: " << path;
      continue;
    }
    const Named facts = FactsOf(path);
    ASSERT_TRUE(facts.Time);
    EXPECT_EQ(facts.CaptureDated, *c.time != '\0');
    EXPECT_EQ(Text(*facts.Time), *c.time ? c.time : "2023-11-14 22:13:20");
    EXPECT_EQ(facts.Maker, c.maker);
    EXPECT_EQ(facts.Camera, c.model);
    EXPECT_EQ(facts.IsMovie, c.movie);
    EXPECT_EQ(facts.Orientation, 1);
  }
}

// Every still format of the list by its own reader (libexiv2, in its helper, only for CRW), and
// the movies without a file type box: the camera's clock as written, in any zone of the
// importing machine.
TEST(CaptureDates, RarerFormatsAsWrittenInAnyZone) {
  struct Case {
    const char* file;
    const char* time;
    const char* maker;
    const char* model;
    bool movie;
  } cases[] = {
      {"media/Issue 649.avif", "2015-10-11 14:41:44", "Canon", "Canon EOS 70D", false},
      {"formats/CanonRaw.cr2", "2005-08-03 18:59:18", "Canon", "Canon EOS 350D DIGITAL", false},
      {"formats/CanonRaw.cr3", "2018-02-21 12:08:56", "Canon", "Canon EOS M50", false},
      {"formats/CanonRaw.crw", "2003-11-10 17:39:26", "Canon", "Canon EOS DIGITAL REBEL", false},
      {"formats/DNG.dng", "2005-08-03 18:59:18", "Canon", "Canon EOS 350D DIGITAL", false},
      {"formats/FujiFilm.raf", "2007-05-22 13:58:30", "FUJIFILM", "FinePix S5Pro", false},
      {"formats/Minolta.mrw", "2004-11-18 23:14:58", "Konica Minolta Camera, Inc.", "DiMAGE A2",
       false},
      {"formats/Nikon.nef", "2004-06-09 16:02:35", "NIKON CORPORATION", "NIKON D70", false},
      {"formats/Panasonic.rw2", "2008-08-06 15:21:56", "Panasonic", "DMC-LX3", false},
      {"formats/PhaseOne.iiq", "2013-06-19 15:44:21", "Leaf", "Credo 40", false},
      {"formats/Sigma.x3f", "2001-01-01 00:36:35", "SIGMA", "SIGMA SD10", false},
      {"formats/SigmaDP2.x3f", "2009-11-28 13:05:20", "SIGMA", "SIGMA DP2", false},
      {"formats/RIFF.avi", "2003-03-10 15:04:43", kUnknownMaker, kUnknownCamera, true},
  };
  for (const char* zone : {"Asia/Tokyo", "America/New_York"}) {
    const TimeZone here(zone);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " in " + zone);
      const Named facts = FactsOf(Fixture(c.file));
      ASSERT_TRUE(facts.Time);
      EXPECT_TRUE(facts.CaptureDated);
      EXPECT_EQ(Text(*facts.Time), c.time);
      EXPECT_EQ(facts.Maker, c.maker);
      EXPECT_EQ(facts.Camera, c.model);
      EXPECT_EQ(facts.IsMovie, c.movie);
    }
  }
  // A QuickTime movie that begins with its movie box (Pentax), its header's UTC time placed in
  // the machine's zone as every movie header is.
  const TimeZone utc("UTC");
  const Named pentax = FactsOf(Fixture("formats/QuickTime.mov"));
  EXPECT_TRUE(pentax.IsMovie);
  EXPECT_TRUE(pentax.CaptureDated);
  EXPECT_EQ(Text(*pentax.Time), "2005-08-11 14:03:54");
}

// A damaged date names nothing: the year 6, a zero month, the 31st of April are the file time.
TEST(CaptureDates, ImplausibleDatesAreNoDates) {
  const TimeZone utc("UTC");
  for (const char* date : {"0006:01:02 03:04:05", "0999:12:31 23:59:59", "2006:00:02 03:04:05",
                           "2006:04:31 03:04:05", "2006:01:02 24:04:05"}) {
    SCOPED_TRACE(date);
    testing::ExifFields f{true, "Canon", "IXY", 1, date};
    const Named facts = FactsOfBytes(testing::MakeJpeg(16, 16, &f), "IMG.JPG");
    EXPECT_FALSE(facts.CaptureDated);
    EXPECT_EQ(Text(*facts.Time), "2023-11-14 22:13:20");
  }
  testing::ExifFields f{true, "Canon", "IXY", 1, "1000:01:01 00:00:00"};
  EXPECT_TRUE(FactsOfBytes(testing::MakeJpeg(16, 16, &f), "IMG.JPG").CaptureDated);
}

// Only a JPEG is ever turned: any other still keeps its orientation as written (a WebP, a TIFF
// or a HEIC whose quick EXIF scan finds a maker and an orientation of 6).
TEST(CaptureDates, OnlyJpegPicturesCarryAnOrientationToTurn) {
  testing::ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 03:04:05"};
  const Bytes exif = testing::MakeExifPayload(f);  // "Exif\0\0" and a TIFF structure
  const auto withHead = [&](std::string_view head) {
    Bytes bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), exif.begin(), exif.end());
    bytes.resize(bytes.size() + 2000, 0);
    return bytes;
  };
  const std::pair<const char*, Bytes> files[] = {
      {"a.webp", withHead(std::string_view("RIFF\0\0\0\0WEBPEXIF\0\0\0\0", 20))},
      {"b.heic", withHead(std::string_view("\0\0\0\x18"
                                           "ftypheic\0\0\0\0mif1heic",
                                           24))},
      {"c.tif", withHead(std::string_view("II*\0\x08\0\0\0\0\0", 10))},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const Named facts = FactsOfBytes(bytes, name);
    EXPECT_EQ(facts.Maker, "Canon");  // the quick scan read it
    EXPECT_EQ(facts.Orientation, 1);
  }
}

// A HEIC whose item locations are 4,096 items of 65,535 extents each, every field of zero
// bytes: the reader moves through them by their bytes, not one empty extent at a time, and
// the file is named by its file time at once.
TEST(CaptureDates, HeifItemLocationsOfEmptyFieldsCostNothing) {
  Bytes file;
  const auto u16 = [&](std::uint16_t v) {
    file.insert(file.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
  };
  const auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    u16(static_cast<std::uint16_t>(v));
  };
  const auto text = [&](std::string_view t) { file.insert(file.end(), t.begin(), t.end()); };
  u32(24), text("ftypheic"), u32(0), text("mif1heic");
  constexpr std::uint32_t kItems = 4096;
  const std::uint32_t infe = 8 + 4 + 2 + 2 + 4 + 1, iinf = 8 + 4 + 2 + infe;
  const std::uint32_t iloc = 8 + 4 + 2 + 2 + kItems * 8, meta = 8 + 4 + iinf + iloc;
  u32(meta), text("meta"), u32(0);
  u32(iinf), text("iinf"), u32(0), u16(1);
  u32(infe), text("infe"), u32(0x02000000), u16(1), u16(0), text("Exif"), file.push_back(0);
  u32(iloc), text("iloc"), u32(0x01000000), u16(0), u16(kItems);
  for (std::uint32_t i = 0; i < kItems; ++i) u16(2), u16(0), u16(0), u16(0xFFFF);
  ASSERT_TRUE(testing::EndsWithinCpuSeconds(
      [&] {
        const Named facts = FactsOfBytes(file, "IMG_0001.HEIC");
        if (facts.CaptureDated || Text(*facts.Time) != "2023-11-14 22:13:20")
          ::_exit(1);
      },
      2));
}

// A movie header holds UTC: the name is the local time of the machine. Apple's creation date
// holds the local time of the shot itself, whatever the machine's zone.
TEST(CaptureDates, MoviesInTwoTimeZones) {
  for (const auto& [zone, mp4] : {std::pair{"Asia/Tokyo", "2017-02-22 17:20:28"},
                                  std::pair{"America/New_York", "2017-02-22 03:20:28"}}) {
    SCOPED_TRACE(zone);
    const TimeZone here(zone);
    EXPECT_EQ(Text(*FactsOf(Fixture("media/with-gps.mp4")).Time), mp4);
    EXPECT_EQ(Text(*FactsOf(Fixture("media/with-gps.mov")).Time), "2019-07-24 11:25:40");
  }
}

// A TIFF structure as TIFF, DNG, CR2, NEF and ARW files start (ORF and RW2 with their own
// magic numbers): IFD0 with Make, Model and the Exif IFD, which holds the dates.
Bytes TiffFile(bool little, std::uint16_t magic, const std::string& original,
               const std::string& digitized) {
  Bytes b = {std::uint8_t(little ? 'I' : 'M'), std::uint8_t(little ? 'I' : 'M')};
  const auto u16 = [&](std::uint16_t v) {
    if (little)
      b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    else
      b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
  };
  const auto u32 = [&](std::uint32_t v) {
    if (little)
      b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                         std::uint8_t(v >> 24)});
    else
      b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                         std::uint8_t(v)});
  };
  u16(magic);
  u32(8);
  // IFD0 at 8: 3 entries and the next IFD's offset (42 bytes), then the texts at 50.
  const std::string make = "Canon", model = "Canon EOS 5D Mark IV";
  const std::uint32_t exifAt = 50 + 6 + 21;
  u16(3);
  u16(0x010F), u16(2), u32(6), u32(50);
  u16(0x0110), u16(2), u32(21), u32(56);
  u16(0x8769), u16(4), u32(1), u32(exifAt);
  u32(0);
  b.insert(b.end(), make.begin(), make.end());
  b.push_back(0);
  b.insert(b.end(), model.begin(), model.end());
  b.push_back(0);
  // Exif IFD: 2 entries (30 bytes), then the dates.
  const std::uint32_t dates = exifAt + 30;
  u16(2);
  u16(0x9003), u16(2), u32(20), u32(dates);
  u16(0x9004), u16(2), u32(20), u32(dates + 20);
  u32(0);
  for (const std::string& date : {original, digitized}) {
    b.insert(b.end(), date.begin(), date.end());
    b.resize(b.size() + 20 - date.size(), 0);
  }
  b.resize(b.size() + 4000, 0x5A);  // the picture data
  return b;
}

TEST(CaptureDates, TiffAndRawFilesByTheirStructure) {
  const TimeZone utc("UTC");
  struct Case {
    bool little;
    std::uint16_t magic;  // 42; "RO" for ORF, 0x55 for RW2
    const char* original;
    const char* digitized;
    const char* expected;
  } cases[] = {
      {true, 42, "2021:03:04 05:06:07", "2021:03:04 05:06:08", "2021-03-04 05:06:07"},
      {false, 42, "2021:03:04 05:06:07", "", "2021-03-04 05:06:07"},
      {true, 0x4F52, "0000:00:00 00:00:00", "2019:12:31 23:59:59", "2019-12-31 23:59:59"},
      {true, 0x55, "    :  :     :  :  ", "", "2023-11-14 22:13:20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const Named facts =
        FactsOfBytes(TiffFile(c.little, c.magic, c.original, c.digitized), "IMG_0001.CR2");
    EXPECT_EQ(Text(*facts.Time), c.expected);
    EXPECT_EQ(facts.Maker, "Canon");
    EXPECT_EQ(facts.Camera, "Canon EOS 5D Mark IV");
    EXPECT_EQ(facts.Orientation, 1) << "only JPEG pictures are turned";
  }
}

// An EXIF block behind a large segment (a colour profile, a maker's own APP block) lies past
// the quick scan's window: the structure reader still finds it, and its orientation.
TEST(CaptureDates, JpegWhoseExifLiesPastTheQuickScan) {
  testing::ExifFields exif{false, "SONY", "Xperia", 6, "2012:06:07 08:09:10"};
  Bytes jpeg = testing::MakeJpeg(32, 32, &exif, 1);
  Bytes app2 = {0xFF, 0xE2, 0x4E, 0x20};  // a length of 20,000 bytes
  app2.resize(2 + 20000, 0x20);
  jpeg.insert(jpeg.begin() + 2, app2.begin(), app2.end());
  const Named facts = FactsOfBytes(jpeg, "DSC00001.JPG");
  EXPECT_EQ(Text(*facts.Time), "2012-06-07 08:09:10");
  EXPECT_TRUE(facts.CaptureDated);
  EXPECT_EQ(facts.Maker, "SONY");
  EXPECT_EQ(facts.Orientation, 6);
}

Bytes AviWithIdit(const std::string& date) {
  const auto u32 = [](Bytes& b, std::uint32_t v) {
    b.insert(b.end(),
             {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  };
  Bytes idit = {'I', 'D', 'I', 'T'};
  u32(idit, static_cast<std::uint32_t>(date.size() + 1));
  idit.insert(idit.end(), date.begin(), date.end());
  idit.push_back(0);
  if (idit.size() % 2)
    idit.push_back(0);
  Bytes avih = {'a', 'v', 'i', 'h'};
  u32(avih, 56);
  avih.resize(avih.size() + 56, 0);
  Bytes hdrl = {'L', 'I', 'S', 'T'};
  u32(hdrl, static_cast<std::uint32_t>(4 + avih.size() + idit.size()));
  hdrl.insert(hdrl.end(), {'h', 'd', 'r', 'l'});
  hdrl.insert(hdrl.end(), avih.begin(), avih.end());
  hdrl.insert(hdrl.end(), idit.begin(), idit.end());
  Bytes movi = {'L', 'I', 'S', 'T', 12, 0, 0, 0, 'm', 'o', 'v', 'i', '0', '0', 'd', 'c'};
  Bytes file = {'R', 'I', 'F', 'F'};
  u32(file, static_cast<std::uint32_t>(4 + hdrl.size() + movi.size()));
  file.insert(file.end(), {'A', 'V', 'I', ' '});
  file.insert(file.end(), hdrl.begin(), hdrl.end());
  file.insert(file.end(), movi.begin(), movi.end());
  return file;
}

TEST(CaptureDates, AviByItsIditChunk) {
  EXPECT_EQ(Text(*FactsOfBytes(AviWithIdit("THU OCT 22 14:33:54 2009\n"), "M.AVI").Time),
            "2009-10-22 14:33:54");
  EXPECT_EQ(Text(*FactsOfBytes(AviWithIdit("2005:08:17 11:42:43"), "M.AVI").Time),
            "2005-08-17 11:42:43");
  const Named zero = FactsOfBytes(AviWithIdit("0000:00:00 00:00:00"), "M.AVI");
  EXPECT_FALSE(zero.CaptureDated);
  EXPECT_TRUE(zero.IsMovie);
}

// Whatever libexiv2 makes of damaged and hostile files, the call returns: the saved fuzz
// inputs of the structure and box readers, cut and garbled samples.
TEST(CaptureDates, TheLibraryReaderSurvivesDamagedFiles) {
  std::vector<Bytes> inputs;
  for (const char* folder : {"structure_reader", "box_reader"}) {
    for (const char* kind : {"corpus", "crashes"}) {
      const fs::path dir = fs::path(LUMIDROP_FUZZ_DIR) / kind / folder;
      if (fs::exists(dir))
        for (const auto& entry : fs::directory_iterator(dir))
          if (entry.is_regular_file())
            inputs.push_back(testing::ReadBytes(entry.path()));
    }
  }
  for (const char* sample : {"media/IMG_2927.HEIC", "media/Nikon D1X.webp", "media/with-gps.mov"}) {
    const Bytes whole = testing::ReadBytes(Fixture(sample));
    for (const size_t cut : {size_t{16}, size_t{200}, whole.size() / 3, whole.size() - 1})
      inputs.emplace_back(whole.begin(), whole.begin() + static_cast<long>(cut));
    Bytes garbled = whole;
    for (size_t i = 40; i < garbled.size(); i += 97) garbled[i] ^= 0xFF;
    inputs.push_back(garbled);
  }
  testing::TempDir dir;
  for (const Bytes& input : inputs) {
    testing::WriteBytes(dir / "x", input);
    const int fd = ::open((dir / "x").c_str(), O_RDONLY);
    const CaptureFacts facts = ReadLibraryFacts(fd);
    ::close(fd);
    if (facts.time) {
      EXPECT_TRUE(IsCaptureTime(*facts.time));
    }
  }
  EXPECT_GT(inputs.size(), 10u);
}

using testing::JoinBytes;
using testing::MovieBox;
using testing::TextBytes;
using testing::UserDataText;

// A file named by a shooting date it holds, in Tokyo and in New York.
void ExpectNamedInTwoZones(const Bytes& file, const std::string& name, const char* tokyo,
                           const char* newYork) {
  for (const auto& [zone, expected] :
       {std::pair{"Asia/Tokyo", tokyo}, std::pair{"America/New_York", newYork}}) {
    SCOPED_TRACE(zone);
    const TimeZone here(zone);
    const Named facts = FactsOfBytes(file, name);
    ASSERT_TRUE(facts.Time);
    EXPECT_TRUE(facts.CaptureDated);
    EXPECT_EQ(Text(*facts.Time), expected);
  }
}

// A movie created 2020-11-20 14:04:02 UTC with the given user data, top-level boxes and boxes
// in its movie box.
Bytes MovieWith(const Bytes& userData, const Bytes& topLevel = {}, const Bytes& inMovie = {}) {
  return testing::MovieWith(1605881042u, userData, topLevel, inMovie);
}

TEST(CaptureDates, MoviesAreNamedByTheLocalTimeTheyWrite) {
  const std::string xmpUuid = "\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC";
  // A camera's XML (Sony's NonRealTimeMeta) in a meta box, which cameras put in the movie box
  // or at the file's top level.
  const Bytes cameraXmlMeta = MovieBox(
      "meta", JoinBytes({{0, 0, 0, 0},
                         MovieBox("hdlr", Bytes(24, 0)),
                         MovieBox("xml ", JoinBytes({{0, 0, 0, 0},
                                                     TextBytes("<NonRealTimeMeta><CreationDate "
                                                               "value=\"2020-11-20T15:04:02+01:00"
                                                               "\"/>")}))}));
  struct Case {
    const char* what;
    Bytes movie;
    const char* tokyo;  // the name under TZ=Asia/Tokyo and under America/New_York
    const char* newYork;
  } cases[] = {
      {"user data ©day with its offset",
       MovieWith(UserDataText("\xA9"
                              "day",
                              "2020-11-20T15:04:02+0100")),
       "2020-11-20 15:04:02", "2020-11-20 15:04:02"},
      {"XMP in the user data, as an attribute",
       MovieWith(MovieBox("XMP_", TextBytes("<rdf:Description xmp:CreateDate=\"2020-11-20T15:04:02"
                                            "+01:00\" xmp:ModifyDate=\"2021-01-01T00:00:00Z\"/>"))),
       "2020-11-20 15:04:02", "2020-11-20 15:04:02"},
      {"XMP in the uuid box of an MP4, as an element without seconds",
       MovieWith({},
                 MovieBox("uuid", JoinBytes({TextBytes(xmpUuid),
                                             TextBytes("<x><exif:DateTimeOriginal>2020-11-20T15:04-"
                                                       "07:00</exif:DateTimeOriginal></x>")}))),
       "2020-11-20 15:04:00", "2020-11-20 15:04:00"},
      {"a camera's XML in the meta box", MovieWith({}, {}, cameraXmlMeta), "2020-11-20 15:04:02",
       "2020-11-20 15:04:02"},
      {"a camera's XML in a meta box of the file's top level", MovieWith({}, cameraXmlMeta),
       "2020-11-20 15:04:02", "2020-11-20 15:04:02"},
      {"a 3GPP date box",
       MovieWith(
           MovieBox("date", JoinBytes({{0, 0, 0, 0}, TextBytes("2020-11-20T15:04:02+01:00")}))),
       "2020-11-20 15:04:02", "2020-11-20 15:04:02"},
      // A date in UTC, or without its zone, says nothing of the place: the header's UTC time
      // in this machine's zone.
      {"©day in UTC",
       MovieWith(UserDataText("\xA9"
                              "day",
                              "2020-11-20T14:04:02Z")),
       "2020-11-20 23:04:02", "2020-11-20 09:04:02"},
      {"a 3GPP date without a zone", MovieWith(MovieBox("date", TextBytes("2020-11-20 15:04:02"))),
       "2020-11-20 23:04:02", "2020-11-20 09:04:02"},
      {"the header alone", MovieWith({}), "2020-11-20 23:04:02", "2020-11-20 09:04:02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNamedInTwoZones(c.movie, "MOV_0001.MP4", c.tokyo, c.newYork);
    EXPECT_TRUE(FactsOfBytes(c.movie, "MOV_0001.MP4").IsMovie);
  }
  // An old QuickTime movie without a file type box, its picture data first: a first box far
  // larger than the head that is read to know the kind.
  const Bytes withType = MovieWith({});
  const size_t typeBox = size_t{withType[2]} << 8 | withType[3];
  Bytes dataFirst = MovieBox("mdat", Bytes(200000, 0));
  dataFirst.insert(dataFirst.end(), withType.begin() + typeBox, withType.end());
  ExpectNamedInTwoZones(dataFirst, "MOV_0002.MOV", "2020-11-20 23:04:02", "2020-11-20 09:04:02");
  EXPECT_TRUE(FactsOfBytes(dataFirst, "MOV_0002.MOV").IsMovie);
}

// A JPEG's APP13 segment of Photoshop's image resources holding an IPTC-IIM block with these
// datasets (record 2), put right after SOI.
void InsertIptcSegment(Bytes& jpeg, const std::vector<std::pair<std::uint8_t, std::string>>& sets) {
  Bytes iim;
  for (const auto& [dataset, value] : sets) {
    iim.insert(iim.end(),
               {0x1C, 2, dataset, std::uint8_t(value.size() >> 8), std::uint8_t(value.size())});
    iim.insert(iim.end(), value.begin(), value.end());
  }
  const Bytes resource = JoinBytes({TextBytes("8BIM"),
                                    {0x04, 0x04, 0, 0},  // id, an empty name padded to 2
                                    {0, 0, std::uint8_t(iim.size() >> 8), std::uint8_t(iim.size())},
                                    iim});
  const Bytes payload = JoinBytes({TextBytes(std::string("Photoshop 3.0\0", 14)), resource});
  const size_t length = payload.size() + 2;
  Bytes segment = {0xFF, 0xED, std::uint8_t(length >> 8), std::uint8_t(length)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
}

// Every date a still states, in their order: DateTimeOriginal, DateTimeDigitized, IFD0's
// DateTime, IPTC's DateCreated with TimeCreated, XMP, and only then a GPS fix (UTC, in the
// machine's zone here); an AVCHD movie by its MDPM date; a lone XMP sidecar by its own date.
// Real samples (ExifTool's test images) where they exist, files laid out as the formats define
// for the rest, in two zones.
TEST(CaptureDates, EveryDateAFileStatesInItsOrder) {
  testing::ExifFields ifd0Only{true, "HMD Global", "Nokia 8.3 5G", std::nullopt, std::nullopt};
  ifd0Only.dateTime = "2022:02:03 14:44:07";
  ifd0Only.gpsTime = "2022:02:03 13:44:09";
  testing::ExifFields gpsOnly{true, "Google", "Pixel 7", std::nullopt, std::nullopt};
  gpsOnly.gpsTime = "2022:02:03 13:44:09";
  Bytes iptcBeforeGps = testing::MakeJpeg(16, 16, &gpsOnly);
  InsertIptcSegment(iptcBeforeGps, {{55, "20220203"}, {60, "144407+0100"}});
  Bytes iptcDayOnly = testing::MakeJpeg(16, 16, nullptr);
  InsertIptcSegment(iptcDayOnly, {{5, "title"}, {55, "20220203"}});
  const std::string loneXmpUtc =
      "<?xpacket begin=\"\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:Description "
      "xmp:CreateDate=\"2022-02-03T13:44:09Z\"/></x:xmpmeta>";
  struct Case {
    const char* what;
    Bytes file;
    const char* name;
    const char* tokyo;  // the name under TZ=Asia/Tokyo and under America/New_York
    const char* newYork;
  } cases[] = {
      {"AVCHD", testing::ReadBytes(Fixture("formats/M2TS.mts")), "00001.MTS", "2008-12-31 23:16:24",
       "2008-12-31 23:16:24"},
      {"TIFF with IFD0 DateTime", testing::ReadBytes(Fixture("formats/ExifTool.tif")), "a.TIF",
       "2004-02-20 08:07:49", "2004-02-20 08:07:49"},
      {"IFD0 DateTime before GPS", testing::MakeJpeg(16, 16, &ifd0Only), "b.JPG",
       "2022-02-03 14:44:07", "2022-02-03 14:44:07"},
      {"IPTC date and time", testing::ReadBytes(Fixture("formats/PhotoMechanic.jpg")), "c.JPG",
       "2006-10-29 06:27:51", "2006-10-29 06:27:51"},
      {"IPTC date alone", testing::ReadBytes(Fixture("formats/IPTC.jpg")), "d.JPG",
       "2004-02-26 00:00:00", "2004-02-26 00:00:00"},
      {"IPTC before GPS", iptcBeforeGps, "e.JPG", "2022-02-03 14:44:07", "2022-02-03 14:44:07"},
      {"IPTC among other datasets, no EXIF", iptcDayOnly, "f.JPG", "2022-02-03 00:00:00",
       "2022-02-03 00:00:00"},
      {"GPS alone", testing::MakeJpeg(16, 16, &gpsOnly), "g.JPG", "2022-02-03 22:44:09",
       "2022-02-03 08:44:09"},
      {"a lone XMP sidecar", testing::ReadBytes(Fixture("formats/XMP.xmp")), "h.xmp",
       "2005-06-09 20:09:27", "2005-06-09 20:09:27"},
      {"a lone XMP sidecar in UTC", Bytes(loneXmpUtc.begin(), loneXmpUtc.end()), "i.XMP",
       "2022-02-03 22:44:09", "2022-02-03 08:44:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNamedInTwoZones(c.file, c.name, c.tokyo, c.newYork);
  }
  const TimeZone utc("UTC");
  EXPECT_TRUE(FactsOfBytes(testing::ReadBytes(Fixture("formats/M2TS.mts")), "a.MTS").IsMovie);
  const Named tiff = FactsOfBytes(testing::ReadBytes(Fixture("formats/ExifTool.tif")), "a.TIF");
  EXPECT_EQ(tiff.Maker, "Canon");
  EXPECT_EQ(tiff.Camera, "Canon EOS DIGITAL REBEL");
  // A transport stream without the camera's entries, and one cut before them, are no dates.
  Bytes cut = testing::ReadBytes(Fixture("formats/M2TS.mts"));
  cut.resize(0x300);
  EXPECT_FALSE(FactsOfBytes(cut, "a.MTS").CaptureDated);
}

// Only a file without a Make states no maker; a Model written blank is a blank camera name, not
// the unknown camera's. An orientation counts without either.
TEST(CaptureDates, StatedNamesAndOrientationsAsWritten) {
  const TimeZone utc("UTC");
  struct Case {
    const char* what;
    Bytes file;
    const char* maker;
    const char* model;
    unsigned orientation;
  } cases[] = {
      {"a blank Model",
       [] {
         testing::ExifFields f{true, "Canon", "   ", std::nullopt, "2006:01:02 03:04:05"};
         return testing::MakeJpeg(16, 16, &f);
       }(),
       "Canon", "", 1},
      {"no Model",
       [] {
         testing::ExifFields f{true, "Canon", std::nullopt, std::nullopt, "2006:01:02 03:04:05"};
         return testing::MakeJpeg(16, 16, &f);
       }(),
       "Canon", kUnknownCamera, 1},
      {"an orientation alone",
       [] {
         testing::ExifFields f{true, std::nullopt, std::nullopt, 6, std::nullopt};
         return testing::MakeJpeg(16, 16, &f);
       }(),
       kUnknownMaker, kUnknownCamera, 6},
      {"an edited picture's orientation (MWG sample)",
       testing::ReadBytes(Fixture("formats/MWG.jpg")), kUnknownMaker, kUnknownCamera, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Named facts = FactsOfBytes(c.file, "IMG_0001.JPG");
    EXPECT_EQ(facts.Maker, c.maker);
    EXPECT_EQ(facts.Camera, c.model);
    EXPECT_EQ(facts.Orientation, c.orientation);
  }
}

TEST(CaptureDates, ZonedTimesAsFilesWriteThem) {
  struct Case {
    const char* text;
    const char* time;  // empty: no time
    std::optional<int> offset;
    bool utc;
  } cases[] = {
      {"2020-11-20T15:04:02+01:00", "2020-11-20 15:04:02", 60, false},
      {"2020-11-20T15:04:02+0530", "2020-11-20 15:04:02", 330, false},
      {"2020-11-20T15:04:02-07", "2020-11-20 15:04:02", -420, false},
      {"2020-11-20T15:04:02.123-03:30", "2020-11-20 15:04:02", -210, false},
      {"2020:11:20 15:04:02", "2020-11-20 15:04:02", std::nullopt, false},
      {"2020-11-20T15:04:02Z", "2020-11-20 15:04:02", std::nullopt, true},
      {"2020-11-20T15:04:02+16:00", "", std::nullopt, false},
      {"2020-11-20T15:04:02+01:0", "", std::nullopt, false},
      {"0000-00-00T00:00:00Z", "", std::nullopt, false},
      {"2020-11-20", "", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto zoned = ParseZonedTime(c.text);
    ASSERT_EQ(zoned.has_value(), *c.time != '\0');
    if (!zoned)
      continue;
    EXPECT_EQ(Text(zoned->time), c.time);
    EXPECT_EQ(zoned->offsetMinutes, c.offset);
    EXPECT_EQ(zoned->utc, c.utc);
  }
  // The calendar arithmetic behind offsets and corrections, across a leap day and a year.
  EXPECT_EQ(Text(LocalTimeAt(SecondsSinceEpoch({2024, 2, 28, 23, 30, 0}), 60)),
            "2024-02-29 00:30:00");
  EXPECT_EQ(Text(LocalTimeAt(SecondsSinceEpoch({2020, 1, 1, 2, 0, 0}), -180)),
            "2019-12-31 23:00:00");
}

}  // namespace
}  // namespace lumidrop
