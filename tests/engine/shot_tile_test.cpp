// A shot's tile from what its files already hold: the JPEG sibling's EXIF thumbnail before the
// RAW, a RAW's preview JPEGs but never its sensor data, pictures turned by their orientation,
// movies as film with their length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/unique_fd.h"
#include "engine/choose/tile_picture.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

EmbeddedPreviews PreviewsOf(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0)
    return {};
  return FindEmbeddedPreviews(ByteSource(fd.get(), static_cast<std::uint64_t>(st.st_size)));
}

TEST(ShotTile, ARawGivesItsPreviewsSmallestFirstNeverItsSensorData) {
  testing::TempDir dir;
  const std::string raw = dir.str() + "/IMG_0001.CR2";
  testing::WriteBytes(raw, testing::MakeRawFile(testing::MakeJpeg(320, 240, nullptr, 1),
                                                testing::MakeJpeg(160, 120, nullptr, 2), 6));
  const EmbeddedPreviews previews = PreviewsOf(raw);
  ASSERT_EQ(previews.jpegs.size(), 2u);
  EXPECT_EQ(previews.jpegs[0].width, 160);
  EXPECT_EQ(previews.jpegs[1].width, 320);
  EXPECT_EQ(previews.orientation, 6);
  EXPECT_FALSE(previews.whole);

  // Alone, the RAW's tile is its smallest preview that reaches the tile's edge, scaled down
  // by libjpeg as far as it keeps that edge, and turned upright.
  struct Case {
    int edge;
    std::uint64_t previewBytes;
  };
  for (const Case& c : {Case{100, previews.jpegs[0].length}, Case{200, previews.jpegs[1].length},
                        Case{400, previews.jpegs[1].length}}) {
    SCOPED_TRACE(c.edge);
    const TileSource tile = MakeShotTile({raw}, c.edge, true);
    ASSERT_EQ(tile.kind, TileSource::Kind::kPicture);
    EXPECT_EQ(tile.bytesRead, c.previewBytes);
    EXPECT_EQ(tile.picture->height, std::min(c.edge, 320));
    EXPECT_LT(tile.picture->width, tile.picture->height);  // turned: portrait
  }

  // Beside its JPEG, the JPEG's thumbnail comes first.
  testing::ExifFields f{true, "Canon", "Canon EOS 5D", 1, "2024:05:01 10:00:01"};
  const std::string jpeg = dir.str() + "/IMG_0001.JPG";
  fs::copy_file(testing::TestDataDir() / "cameras" / "Nikon E885.jpg", jpeg);
  const TileSource tile = MakeShotTile({raw, jpeg}, 100, true);
  EXPECT_EQ(tile.from, jpeg);
  ASSERT_TRUE(tile.picture);
  EXPECT_EQ(tile.bytesRead, 7259u);  // its EXIF thumbnail, not the whole picture
}

TEST(ShotTile, CameraPicturesAreTurnedByTheirOrientation) {
  struct Case {
    const char* file;
    int width, height;  // of the tile from the EXIF thumbnail, upright
  };
  for (const Case& c : {Case{"Samsung GT-I9000 (Galaxy S).jpg", 120, 160},
                        Case{"Sony DigitalMavica.jpg", 160, 120}}) {
    SCOPED_TRACE(c.file);
    const TileSource tile = MakeShotTile({testing::TestDataDir() / "cameras" / c.file}, 160, false);
    ASSERT_TRUE(tile.picture);
    EXPECT_EQ(tile.picture->width, c.width);
    EXPECT_EQ(tile.picture->height, c.height);
  }
  // Without a thumbnail the picture is decoded scaled down (1/8 at most).
  const TileSource whole =
      MakeShotTile({testing::TestDataDir() / "cameras" / "Casio QV-7000SX.jpg"}, 100, false);
  ASSERT_TRUE(whole.picture);
  EXPECT_EQ(whole.picture->width, 120);  // 320 x 240 at 3/8
  EXPECT_EQ(whole.picture->height, 90);
}

TEST(ShotTile, TurningMovesEachCornerWhereTheOrientationShowsIt) {
  // A 3 x 2 picture whose pixels are numbered; where the stored top-left pixel is shown.
  TilePicture stored;
  stored.width = 3;
  stored.height = 2;
  for (int i = 0; i < 6; ++i) stored.rgb.insert(stored.rgb.end(), {std::uint8_t(i), 0, 0});
  struct Case {
    std::uint16_t orientation;
    int width;
    int topLeftAt;  // index in the turned picture
  };
  for (const Case& c : {Case{1, 3, 0}, Case{2, 3, 2}, Case{3, 3, 5}, Case{4, 3, 3}, Case{5, 2, 0},
                        Case{6, 2, 1}, Case{7, 2, 5}, Case{8, 2, 4}}) {
    SCOPED_TRACE(c.orientation);
    const TilePicture turned = TurnedUpright(stored, c.orientation);
    EXPECT_EQ(turned.width, c.width);
    EXPECT_EQ(turned.rgb[3 * c.topLeftAt], 0);
    EXPECT_EQ(turned.rgb.size(), stored.rgb.size());
  }
}

TEST(ShotTile, AMovieIsFilmWithItsLengthAndAThmGivesItsPicture) {
  testing::TempDir dir;
  const std::string movie = dir.str() + "/MVI_0001.MOV";
  fs::copy_file(testing::TestDataDir() / "formats" / "QuickTime.mov", movie);
  const TileSource film = MakeShotTile({movie}, 100, true);
  EXPECT_EQ(film.kind, TileSource::Kind::kMovie);
  EXPECT_FALSE(film.picture);

  const std::string thm = dir.str() + "/MVI_0001.THM";
  fs::copy_file(testing::TestDataDir() / "cameras" / "Sony DigitalMavica.jpg", thm);
  const TileSource withThm = MakeShotTile({movie, thm}, 100, true);
  EXPECT_EQ(withThm.kind, TileSource::Kind::kPicture);
  EXPECT_EQ(withThm.from, thm);

  // Damage: a file cut inside its thumbnail gives no picture and no crash.
  const std::string cut = dir.str() + "/CUT.JPG";
  auto bytes = testing::ReadBytes(testing::TestDataDir() / "cameras" / "Nikon E885.jpg");
  bytes.resize(5000);
  testing::WriteBytes(cut, bytes);
  EXPECT_FALSE(MakeShotTile({cut}, 100, true).picture);
}

TEST(ShotTile, HeifAndAvifTilesComeFromTheHelperTurnedAsTheFileSays) {
  testing::TempDir dir;
  const std::string heic = dir.str() + "/IMG_2927.HEIC", movie = dir.str() + "/IMG_2927.MOV";
  fs::copy_file(testing::TestDataDir() / "media" / "IMG_2927 (whole).HEIC", heic);
  fs::copy_file(testing::TestDataDir() / "formats" / "QuickTime.mov", movie);
  // A live photo: the picture's tile, the movie beside it.
  const TileSource live = MakeShotTile({heic, movie}, 160, true);
  ASSERT_TRUE(live.picture);
  EXPECT_EQ(live.from, heic);
  EXPECT_LT(live.picture->width, live.picture->height);  // stored landscape, turned by irot
  EXPECT_EQ(std::max(live.picture->width, live.picture->height), 160);

  const TileSource avif =
      MakeShotTile({testing::TestDataDir() / "media" / "Issue 649 (whole).avif"}, 160, true);
  ASSERT_TRUE(avif.picture);
  EXPECT_EQ(avif.picture->width, 160);

  // A damaged one gives no tile; the next file is read by a new helper.
  const std::string cut = dir.str() + "/CUT.HEIC";
  auto bytes = testing::ReadBytes(heic);
  bytes.resize(bytes.size() / 3);
  testing::WriteBytes(cut, bytes);
  EXPECT_FALSE(MakeShotTile({cut}, 160, true).picture);
  EXPECT_TRUE(MakeShotTile({heic}, 160, true).picture);
}

}  // namespace
}  // namespace lumidrop
