// The files of one shot (a RAW and its JPEG, a live photo's HEIC and movie) are named by the
// same shooting date and numbered together.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "engine/run/transfer_run.h"
#include "settings/app_settings.h"
#include "support/card_run.h"
#include "support/recording_transfer_ui.h"
#include "support/scoped_time_zone.h"
#include "support/test_movies.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A TIFF-structured RAW file with Make, Model and DateTimeOriginal, as CR2 and NEF begin.
Bytes RawFile(const std::string& date) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto u16 = [&](std::uint16_t v) {
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  const auto u32 = [&](std::uint32_t v) {
    b.insert(b.end(),
             {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  };
  u16(3);
  u16(0x010F), u16(2), u32(6), u32(50);
  u16(0x0110), u16(2), u32(5), u32(56);
  u16(0x8769), u16(4), u32(1), u32(62);
  u32(0);
  for (const char* text : {"Canon", "EOS1"}) b.insert(b.end(), text, text + std::strlen(text) + 1);
  b.push_back(0);  // the Exif IFD at 62
  u16(1);
  u16(0x9003), u16(2), u32(20), u32(80);
  u32(0);
  b.insert(b.end(), date.begin(), date.end());
  b.push_back(0);
  b.resize(b.size() + 3000, 0x33);
  return b;
}

class ShotsTest : public testing::CardRunTest {
 protected:
  ShotsTest() : CardRunTest("card/DCIM/100CANON") {
    job.Params.Exts = "JPG,CR2,HEIC,MOV";
    job.Params.ChangeFilename = 1;
  }
  std::string source() const { return card(); }
  std::vector<std::string> Saved() const { return Names(save()); }
  // Written long after the shot, as a copy from another disk would be.
  void Write(const std::string& name, const Bytes& bytes) {
    testing::WriteBytes(source() + "/" + name, bytes);
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ::utimensat(AT_FDCWD, (source() + "/" + name).c_str(), times, 0);
  }
};

TEST_F(ShotsTest, ARawAndItsJpegAndALivePhotoAreNamedTogether) {
  Write("IMG_0001.CR2", RawFile("2020:01:02 03:04:05"));
  Write("IMG_0001.JPG", testing::MakeJpeg(32, 32, nullptr, 1));  // no EXIF: only a file time
  Write("IMG_0002.MOV", testing::ReadBytes(testing::TestDataDir() / "media/with-gps.mov"));
  Write("IMG_0002.HEIC", testing::ReadBytes(testing::TestDataDir() / "media/IMG_2927.HEIC"));
  Write("IMG_0003.JPG", testing::MakeJpeg(32, 32, nullptr, 2));  // a shot of its own
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 5);
  const std::vector<std::string> expected = {
      "2020-01-02_03-04-05.CR2", "2020-01-02_03-04-05.JPG",
      // Stills before movies: the movie's own date (2019-07-24) names nothing here.
      "2020-05-04_18-39-11.HEIC", "2020-05-04_18-39-11.MOV", "2023-11-14_" + [] {
        const auto t = LocalPictureTime(1700000000);
        char text[16];
        std::snprintf(text, sizeof text, "%02u-%02u-%02u", t->Hour, t->Minute, t->Second);
        return std::string(text);
      }() + ".JPG"};
  EXPECT_EQ(Saved(), expected);
}

// A shot meets names taken by another shot of the same second: both of its files take the same
// number, and the files already there keep theirs. Imported again, it is found as it is.
TEST_F(ShotsTest, AShotInACollisionIsNumberedAsAWhole) {
  fs::create_directories(save());
  testing::WriteBytes(save() + "/2020-01-02_03-04-05.JPG", testing::MakeJpeg(16, 16, nullptr, 9));
  testing::WriteBytes(save() + "/2020-01-02_03-04-05_00.CR2", {1, 2, 3});
  Write("IMG_0001.CR2", RawFile("2020:01:02 03:04:05"));
  Write("IMG_0001.JPG", testing::MakeJpeg(32, 32, nullptr, 1));
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 2);
  EXPECT_EQ(Saved(),
            (std::vector<std::string>{"2020-01-02_03-04-05.JPG", "2020-01-02_03-04-05_00.CR2",
                                      "2020-01-02_03-04-05_01.CR2", "2020-01-02_03-04-05_01.JPG"}));
  EXPECT_EQ(testing::ReadBytes(save() + "/2020-01-02_03-04-05_01.CR2"),
            testing::ReadBytes(source() + "/IMG_0001.CR2"));

  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 0);
  EXPECT_EQ(job.Progress.SkippedCount, 2);
  EXPECT_EQ(Saved().size(), 4u) << "nothing new: the shot is found under its number";
}

// Names that differ only in letter case are two files on a filesystem that keeps them apart:
// each is its own shot, named by its own date, in every collision mode; and two stills of one
// kind (IMG_0003.JPG and IMG_0003.JPEG) are never one shot.
TEST_F(ShotsTest, CaseTwinsAndTwoStillsOfOneKindAreSeparateShots) {
  job.Params.Exts = "JPG,JPEG";
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    fs::remove_all(save());
    fs::remove_all(source());
    fs::create_directories(source());
    testing::ExifFields a{true, "Canon", "IXY", 1, "2006:01:02 03:04:05"};
    testing::ExifFields b{true, "Canon", "IXY", 1, "2007:01:02 03:04:05"};
    testing::ExifFields c{true, "Canon", "IXY", 1, "2008:01:02 03:04:05"};
    Write("IMG_0001.JPG", testing::MakeJpeg(32, 32, &a, 1));
    Write("img_0001.JPG", testing::MakeJpeg(32, 32, &b, 2));
    Write("IMG_0003.JPEG", testing::MakeJpeg(32, 32, &c, 3));
    Write("IMG_0003.JPG", testing::MakeJpeg(32, 32, nullptr, 4));  // no date of its own
    job.Params.OverWrite = CollisionModeOf(mode);
    Run();
    EXPECT_EQ(job.Progress.TransferredCount, 4);
    const auto saved = Saved();
    EXPECT_EQ(std::count(saved.begin(), saved.end(), "2006-01-02_03-04-05.JPG"), 1);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), "2007-01-02_03-04-05.JPG"), 1);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), "2008-01-02_03-04-05.JPEG"), 1);
    EXPECT_EQ(testing::ReadBytes(save() + "/2007-01-02_03-04-05.JPG"),
              testing::ReadBytes(source() + "/img_0001.JPG"));
    // The JPEG without a date is named by its own file time, not by its neighbour's date.
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                            [](const std::string& n) { return n.rfind("2023-11-14_", 0) == 0; }),
              1);
  }
}

// A RAW and its JPEG to turn, imported four times in the compare mode: the first import adds
// both, the next ones find the shot as it is, whichever way the RAW's extension sorts against
// the JPEG's (the turned JPEG is recognised for every member, not only the first).
TEST_F(ShotsTest, ATurnedRawAndJpegShotImportedAgainAddsNothing) {
  job.Params.Exts = "JPG,CR2,CR3,ARW,DNG,NEF,ORF,RW2";
  job.Params.AutoRotate = 1;
  for (const char* raw : {"ARW", "CR2", "CR3", "DNG", "NEF", "ORF", "RW2"}) {
    SCOPED_TRACE(raw);
    fs::remove_all(save());
    fs::remove_all(source());
    fs::create_directories(source());
    Write(std::string("IMG_0001.") + raw, RawFile("2020:01:02 03:04:05"));
    testing::ExifFields f{true, "Canon", "EOS1", 6, "2020:01:02 03:04:05"};
    Write("IMG_0001.JPG", testing::MakeJpeg(64, 48, &f, 5));
    for (int round = 0; round < 4; ++round) {
      Run();
      EXPECT_EQ(job.Progress.TransferredCount, round == 0 ? 2 : 0) << "round " << round;
      EXPECT_EQ(Saved().size(), 2u) << "round " << round;
    }
  }
}

// Two cameras in the same second: a RAW and JPEG pair and a single JPEG, in either order. The
// single never renames the pair's JPEG (which would part it from its RAW): it takes a number of
// its own, or the pair does; imported again, nothing is added.
TEST_F(ShotsTest, APairAndASingleOfOneSecondStayApartAndAreFoundAgain) {
  job.Params.Exts = "JPG,CR2";
  const std::string dcim = dir.str() + "/card/DCIM";
  job.Params.SourceDir = dcim;
  for (const bool pairFirst : {true, false}) {
    SCOPED_TRACE(pairFirst ? "pair first" : "single first");
    fs::remove_all(save());
    fs::remove_all(dcim);
    const std::string pairFolder = dcim + (pairFirst ? "/100CANON" : "/101CANON");
    const std::string singleFolder = dcim + (pairFirst ? "/101NIKON" : "/100NIKON");
    fs::create_directories(pairFolder);
    fs::create_directories(singleFolder);
    testing::WriteBytes(pairFolder + "/IMG_0001.CR2", RawFile("2020:01:02 03:04:05"));
    testing::ExifFields canon{true, "Canon", "EOS1", 1, "2020:01:02 03:04:05"};
    testing::WriteBytes(pairFolder + "/IMG_0001.JPG", testing::MakeJpeg(32, 32, &canon, 1));
    testing::ExifFields nikon{true, "NIKON", "D40", 1, "2020:01:02 03:04:05"};
    testing::WriteBytes(singleFolder + "/DSC_0001.JPG", testing::MakeJpeg(32, 32, &nikon, 2));
    for (int round = 0; round < 3; ++round) {
      Run();
      EXPECT_EQ(job.Progress.TransferredCount, round == 0 ? 3 : 0) << "round " << round;
    }
    const std::string pairStem = pairFirst ? "2020-01-02_03-04-05" : "2020-01-02_03-04-05_00";
    const std::string single = pairFirst ? "2020-01-02_03-04-05_00.JPG" : "2020-01-02_03-04-05.JPG";
    EXPECT_EQ(Saved(), (std::vector<std::string>{pairFirst ? pairStem + ".CR2" : single,
                                                 pairFirst ? pairStem + ".JPG" : pairStem + ".CR2",
                                                 pairFirst ? single : pairStem + ".JPG"}));
    EXPECT_EQ(testing::ReadBytes(save() + "/" + pairStem + ".JPG"),
              testing::ReadBytes(pairFolder + "/IMG_0001.JPG"));
    EXPECT_EQ(testing::ReadBytes(save() + "/" + single),
              testing::ReadBytes(singleFolder + "/DSC_0001.JPG"));
  }
}

// Sidecars travel with their shot: an editor's XMP (also written as IMG_0001.CR2.xmp), a
// phone's AAE and a camera's THM take the shot's name and keep their own extensions; a THM
// dates its movie; a sidecar alone is copied as any file. In a collision the whole shot, its
// sidecars included, takes one number, and imported again nothing is added.
TEST_F(ShotsTest, SidecarsTravelWithTheirShot) {
  job.Params.Exts = kDefaultExts;
  const Bytes xmp = {'<', 'x', ':', 'x', 'm', 'p', 'm', 'e', 't', 'a', '/', '>'};
  Write("IMG_0001.CR2", RawFile("2020:01:02 03:04:05"));
  Write("IMG_0001.JPG", testing::MakeJpeg(32, 32, nullptr, 1));
  Write("IMG_0001.XMP", xmp);
  Write("IMG_0001.CR2.xmp", Bytes{'<', 'c', 'r', '2', '/', '>'});
  Write("IMG_0002.HEIC", testing::ReadBytes(testing::TestDataDir() / "media/IMG_2927.HEIC"));
  Write("IMG_0002.MOV", testing::ReadBytes(testing::TestDataDir() / "media/with-gps.mp4"));
  Write("IMG_0002.AAE", Bytes{'<', 'p', 'l', 'i', 's', 't', '/', '>'});
  testing::ExifFields thm;
  thm.dateTimeOriginal = "2021:03:04 05:06:07";
  Write("MVI_0003.MOV", testing::ReadBytes(testing::TestDataDir() / "media/with-gps.mp4"));
  Write("MVI_0003.THM", testing::MakeJpeg(16, 16, &thm, 3));
  Write("NOTES.XMP", xmp);
  // Another camera's picture of the same second already holds the shot's XMP name.
  fs::create_directories(save());
  testing::WriteBytes(save() + "/2020-01-02_03-04-05.XMP", {9, 9, 9});
  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 10);
  const auto fileTime = [] {
    const auto t = LocalPictureTime(1700000000);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u_%02u-%02u-%02u", t->Year, t->Month, t->Day,
                  t->Hour, t->Minute, t->Second);
    return std::string(text);
  }();
  std::vector<std::string> expected = {"2020-01-02_03-04-05.XMP",
                                       "2020-01-02_03-04-05_00.CR2",
                                       "2020-01-02_03-04-05_00.CR2.xmp",
                                       "2020-01-02_03-04-05_00.JPG",
                                       "2020-01-02_03-04-05_00.XMP",
                                       "2020-05-04_18-39-11.AAE",
                                       "2020-05-04_18-39-11.HEIC",
                                       "2020-05-04_18-39-11.MOV",
                                       "2021-03-04_05-06-07.MOV",
                                       "2021-03-04_05-06-07.THM",
                                       fileTime + ".XMP"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Saved(), expected);
  EXPECT_EQ(testing::ReadBytes(save() + "/2020-01-02_03-04-05_00.CR2.xmp"),
            testing::ReadBytes(source() + "/IMG_0001.CR2.xmp"));

  Run();
  EXPECT_EQ(job.Progress.TransferredCount, 0);
  EXPECT_EQ(Saved(), expected) << "imported again: every sidecar found with its shot";
}

// The minimum size leaves behind files that stand alone, never a shot's sidecar: an XMP of a
// few bytes travels with its RAW, one without a picture stays.
TEST_F(ShotsTest, AShotsSidecarTravelsHoweverSmall) {
  job.Params.Exts = kDefaultExts;
  job.Params.MinFileSize = 2;  // kilobytes; the RAW has 3
  Write("IMG_0001.CR2", RawFile("2020:01:02 03:04:05"));
  Write("IMG_0001.XMP", Bytes{'<', 'x', '/', '>'});
  Write("NOTES.XMP", Bytes{'<', 'x', '/', '>'});
  Run();
  EXPECT_EQ(Saved(),
            (std::vector<std::string>{"2020-01-02_03-04-05.CR2", "2020-01-02_03-04-05.XMP"}));
}

// A movie that writes only its header's UTC time is named in the zone of the card's stills of
// its camera nearest in time (their EXIF offset, or their GPS fix against their local time),
// whatever this machine's zone; without such a still, in this machine's zone as before.
TEST_F(ShotsTest, AMovieWithAUtcTimeTakesTheZoneOfItsCardsStills) {
  const Bytes movie = testing::ReadBytes(testing::TestDataDir() / "media/with-gps.mp4");
  // The movie's header: 2017-02-22 08:20:28 UTC; it names no camera.
  const auto still = [](const char* date, const char* offset, const char* gps, const char* model) {
    testing::ExifFields f;
    f.make = "Google";
    f.model = model;
    f.dateTimeOriginal = date;
    if (*offset)
      f.offsetTimeOriginal = offset;
    if (*gps)
      f.gpsTime = gps;
    return testing::MakeJpeg(32, 32, &f, 4);
  };
  struct Case {
    const char* what;
    std::vector<Bytes> stills;
    const char* tokyo;  // the movie's name under Asia/Tokyo and America/New_York
    const char* newYork;
  } cases[] = {
      {"a still with its offset",
       {still("2017:02:22 09:15:00", "+01:00", "", "Pixel")},
       "2017-02-22_09-20-28.MP4",
       "2017-02-22_09-20-28.MP4"},
      {"a still with a GPS fix",
       {still("2017:02:21 23:45:00", "", "2017:02:22 05:15:02", "Pixel")},
       "2017-02-22_02-50-28.MP4",
       "2017-02-22_02-50-28.MP4"},
      {"the nearest of two zones",
       {still("2017:02:20 10:00:00", "+09:00", "", "Pixel"),
        still("2017:02:22 08:00:00", "-05:00", "", "Pixel")},
       "2017-02-22_03-20-28.MP4",
       "2017-02-22_03-20-28.MP4"},
      {"stills of two cameras: the movie's is unknown",
       {still("2017:02:22 09:15:00", "+01:00", "", "Pixel"),
        still("2017:02:22 09:16:00", "+01:00", "", "Pixel 2")},
       "2017-02-22_17-20-28.MP4",
       "2017-02-22_03-20-28.MP4"},
      {"a still a month away",
       {still("2017:03:22 09:15:00", "+01:00", "", "Pixel")},
       "2017-02-22_17-20-28.MP4",
       "2017-02-22_03-20-28.MP4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [zone, name] :
         {std::pair{"Asia/Tokyo", c.tokyo}, std::pair{"America/New_York", c.newYork}}) {
      SCOPED_TRACE(zone);
      const testing::ScopedTimeZone here(zone);
      fs::remove_all(source());
      fs::remove_all(save());
      fs::create_directories(source());
      for (size_t i = 0; i < c.stills.size(); ++i)
        Write("IMG_000" + std::to_string(i + 1) + ".JPG", c.stills[i]);
      Write("VID_0009.MP4", movie);
      job.Params.Exts = "JPG,MP4";
      Run();
      const auto saved = Saved();
      std::string listed;
      for (const auto& n : saved) listed += n + " ";
      EXPECT_NE(std::find(saved.begin(), saved.end(), name), saved.end()) << listed;
    }
  }
}

// An MP4 whose header says 2017-02-22 08:20:28 UTC and whose user data names its camera.
Bytes MovieOfCamera(const std::string& maker, const std::string& model) {
  return testing::MovieWith(1487751628u,
                            testing::JoinBytes({testing::UserDataText("\xA9mak", maker),
                                                testing::UserDataText("\xA9mod", model)}));
}

// A movie that names its camera looks first at the stills of its own folder; where none of them
// is of the same session, the nearest still of the card decides.
TEST_F(ShotsTest, AMovieLooksBeyondItsFolderWhenItsOwnStillsAreOfAnotherSession) {
  const testing::ScopedTimeZone here("Asia/Tokyo");
  testing::ExifFields early, near;
  early.make = near.make = "Google";
  early.model = near.model = "Pixel";
  early.dateTimeOriginal = "2017:02:20 10:00:00";
  early.offsetTimeOriginal = "+09:00";
  near.dateTimeOriginal = "2017:02:22 03:10:00";
  near.offsetTimeOriginal = "-05:00";
  Write("IMG_0001.JPG", testing::MakeJpeg(32, 32, &early, 1));
  Write("VID_0002.MP4", MovieOfCamera("Google", "Pixel"));
  const std::string other = dir.str() + "/card/DCIM/101CANON";
  fs::create_directories(other);
  testing::WriteBytes(other + "/IMG_0003.JPG", testing::MakeJpeg(32, 32, &near, 3));
  job.Params.SourceDir = dir.str() + "/card/DCIM";
  job.Params.Exts = "JPG,MP4";
  Run();
  const auto saved = Saved();
  EXPECT_NE(std::find(saved.begin(), saved.end(), "2017-02-22_03-20-28.MP4"), saved.end());
}

// A JPEG with an XMP packet of its own (APP1 after SOI) and no EXIF.
Bytes JpegWithXmp(const std::string& packet) {
  Bytes jpeg = testing::MakeJpeg(32, 32, nullptr, 5);
  const std::string mark("http://ns.adobe.com/xap/1.0/\0", 29);
  const size_t length = 2 + mark.size() + packet.size();
  Bytes segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
  segment.insert(segment.end(), mark.begin(), mark.end());
  segment.insert(segment.end(), packet.begin(), packet.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

// A still that holds only a GPS fix or an XMP date in UTC (no EXIF shooting date) is a UTC time
// like a movie header's: in the zone of the card's other stills of its camera. An XMP date
// with its offset is a local time as it stands.
TEST_F(ShotsTest, AStillWithAGpsFixAloneTakesTheZoneOfItsCardsStills) {
  testing::ExifFields zoned, gpsOnly;
  zoned.make = gpsOnly.make = "Google";
  zoned.model = gpsOnly.model = "Pixel";
  zoned.dateTimeOriginal = "2017:02:22 09:15:00";
  zoned.offsetTimeOriginal = "+01:00";
  gpsOnly.gpsTime = "2017:02:22 08:30:00";
  for (const char* zone : {"Asia/Tokyo", "America/New_York"}) {
    SCOPED_TRACE(zone);
    const testing::ScopedTimeZone here(zone);
    fs::remove_all(source());
    fs::remove_all(save());
    fs::create_directories(source());
    Write("IMG_0001.JPG", testing::MakeJpeg(32, 32, &zoned, 1));
    Write("IMG_0002.JPG", testing::MakeJpeg(32, 32, &gpsOnly, 2));
    Write("IMG_0003.JPG", JpegWithXmp("<x:xmpmeta><rdf:Description xmp:CreateDate="
                                      "\"2017-02-22T07:45:00Z\"/></x:xmpmeta>"));
    Run();
    EXPECT_EQ(Saved(),
              (std::vector<std::string>{"2017-02-22_08-45-00.JPG", "2017-02-22_09-15-00.JPG",
                                        "2017-02-22_09-30-00.JPG"}));
    // Alone on its card: as it stands.
    fs::remove_all(source());
    fs::remove_all(save());
    fs::create_directories(source());
    Write("IMG_0004.JPG", JpegWithXmp("<x:xmpmeta><rdf:Description><photoshop:DateCreated>"
                                      "2017-02-22T10:00:00+01:00</photoshop:DateCreated>"
                                      "</rdf:Description></x:xmpmeta>"));
    Run();
    EXPECT_EQ(Saved(), (std::vector<std::string>{"2017-02-22_10-00-00.JPG"}));
  }
}

}  // namespace
}  // namespace lumidrop
