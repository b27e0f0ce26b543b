/*
 * Runs the camera mirror against a folder on disk that plays the camera. A test opens the device,
 * lists its files, creates the mirror's folder and fills it, and then asks for files to be removed
 * from the camera through the paths of their copies. The calls report failure through their
 * result, so a true value from RemoveFromCamera means that the camera's file was kept. Between
 * these steps the tests change the card folder directly, as a pulled cable or a replaced picture
 * would. The device is declared before the mirror that refers to it, and so outlives it.
 */
#include "platform/camera_mirror.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// A camera's files read into a folder through libgphoto2's "Directory Browse" driver.
class CameraMirrorTest : public ::testing::Test {
 protected:
  // Five files: four of 2000 bytes and one of 3000. IMG_0001 exists as JPG and CR2, two files of
  // one shot, which the test of the unread file relies on.
  CameraMirrorTest() {
    for (const char* name : {"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0002.JPG", "IMG_0003.JPG"})
      File(std::string("DCIM/100TEST/") + name, 2000);
    File("DCIM/101TEST/IMG_0100.JPG", 3000);
    fs::create_directories(dir / "cache");
  }
  void File(const std::string& relative, size_t size) {
    fs::create_directories((dir / "card" / relative).parent_path());
    std::vector<std::uint8_t> bytes(size);
    // The bytes step by 7 from the length of the path, modulo 256, so a shifted or cut copy
    // differs. A path of 25 characters starts 25, 32, 39.
    for (size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + relative.size());
    testing::WriteBytes(dir / "card" / relative, bytes);
  }
  std::unique_ptr<CameraDevice> Open() {
    std::error_code error;
    auto camera = CameraDevice::Open("disk:" + (dir / "card").string(), "", error);
    EXPECT_TRUE(camera) << error.message();
    return camera;
  }
  std::vector<CameraFileEntry> List(CameraDevice& camera) {
    std::vector<CameraFileEntry> files;
    int unsafe = 0;
    EXPECT_FALSE(camera.ListFiles(files, unsafe));
    EXPECT_EQ(unsafe, 0);
    return files;
  }

  testing::TempDir dir;
};

TEST_F(CameraMirrorTest, FilesArriveWithTheirBytesAndTimeAndLeaveWithTheMirror) {
  // The access time is left alone and only the write time is set, to a fixed value that the copy
  // must carry.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1136171045, 0}};
  ::utimensat(AT_FDCWD, (dir / "card/DCIM/101TEST/IMG_0100.JPG").c_str(), times, 0);
  auto camera = Open();
  const auto files = List(*camera);
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files[0].folder, "/DCIM/100TEST");
  // The CR2 comes first although the JPG was created before it: the listing is in order of name,
  // not of creation.
  EXPECT_EQ(files[0].name, "IMG_0001.CR2");
  // Kept outside the block, because the check that the folder is gone runs after the mirror has
  // been destroyed.
  std::string folder;
  {
    CameraMirror mirror(*camera, (dir / "cache").string());
    ASSERT_FALSE(mirror.Create());
    folder = mirror.Folder();
    const auto filled = mirror.Fill(files, nullptr);
    EXPECT_FALSE(filled.error);
    EXPECT_EQ(filled.copied, 5);
    EXPECT_EQ(filled.bytes, 4 * 2000u + 3000u);
    const std::string copy = folder + "/DCIM/101TEST/IMG_0100.JPG";
    EXPECT_EQ(testing::ReadBytes(copy), testing::ReadBytes(dir / "card/DCIM/101TEST/IMG_0100.JPG"));
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1136171045);
    // Text meant for the user names the camera's own path: the mirror's folder is replaced even in
    // the middle of a sentence.
    EXPECT_EQ(mirror.ShownText("転送  " + copy),
              "転送  disk:" + (dir / "card").string() + "/DCIM/101TEST/IMG_0100.JPG");
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(CameraMirrorTest, AFileGoneBeforeItIsReadHoldsItsShotOnTheCamera) {
  auto camera = Open();
  const auto files = List(*camera);
  // Removed after the listing, so Fill still expects it. One unreadable file is reported in
  // unread, is not an error, and does not stop the other four.
  fs::remove(dir / "card/DCIM/100TEST/IMG_0001.JPG");
  CameraMirror mirror(*camera, (dir / "cache").string());
  ASSERT_FALSE(mirror.Create());
  const auto filled = mirror.Fill(files, nullptr);
  EXPECT_FALSE(filled.error);
  EXPECT_EQ(filled.copied, 4);
  ASSERT_EQ(filled.unread.size(), 1u);
  EXPECT_EQ(filled.unread[0].name, "IMG_0001.JPG");

  const std::string shotMate = mirror.Folder() + "/DCIM/100TEST/IMG_0001.CR2";
  // The CR2 was copied, but the JPG of the same shot was not, so the camera must keep the CR2 too.
  EXPECT_TRUE(mirror.RemoveFromCamera(shotMate));
  EXPECT_TRUE(fs::exists(dir / "card/DCIM/100TEST/IMG_0001.CR2"));

  // Both files of this name's shot list were read, so the removal succeeds and takes the camera's
  // file and the copy together.
  EXPECT_FALSE(mirror.RemoveFromCamera(mirror.Folder() + "/DCIM/100TEST/IMG_0002.JPG"));
  EXPECT_FALSE(fs::exists(dir / "card/DCIM/100TEST/IMG_0002.JPG"));
  EXPECT_FALSE(fs::exists(mirror.Folder() + "/DCIM/100TEST/IMG_0002.JPG"));
  // Not a file the camera gave.
  EXPECT_TRUE(mirror.RemoveFromCamera(mirror.Folder() + "/DCIM/100TEST/../../x"));
}

TEST_F(CameraMirrorTest, AFileReplacedOnTheCameraAfterItWasReadStays) {
  auto camera = Open();
  CameraMirror mirror(*camera, (dir / "cache").string());
  ASSERT_FALSE(mirror.Create());
  ASSERT_FALSE(mirror.Fill(List(*camera), nullptr).error);
  File("DCIM/100TEST/IMG_0003.JPG", 2500);  // another picture under the same name
  EXPECT_TRUE(mirror.RemoveFromCamera(mirror.Folder() + "/DCIM/100TEST/IMG_0003.JPG"));
  // The new picture has 2500 bytes where 2000 were read. Deleting it would lose a picture that was
  // never copied.
  EXPECT_EQ(fs::file_size(dir / "card/DCIM/100TEST/IMG_0003.JPG"), 2500u);
}

TEST_F(CameraMirrorTest, ACameraThatStopsAnsweringEndsTheReading) {
  auto camera = Open();
  const auto files = List(*camera);
  fs::remove_all(dir / "card");  // the cable pulled after the listing
  CameraMirror mirror(*camera, (dir / "cache").string());
  ASSERT_FALSE(mirror.Create());
  int progressCalls = 0;
  const auto filled = mirror.Fill(files, [&](std::uint64_t, std::uint64_t) {
    ++progressCalls;
    return true;
  });
  // Here the failures follow one another without a success, which counts as a lost camera and not
  // as single missing files.
  EXPECT_TRUE(filled.error);
  EXPECT_EQ(filled.copied, 0);
  EXPECT_EQ(filled.unread.size(), 3u) << "three in a row, then no more tries";
  EXPECT_EQ(progressCalls, 0);
}

TEST_F(CameraMirrorTest, ACameraGoneBeforeItsFilesAreDeletedKeepsThemAndTheirCopies) {
  auto camera = Open();
  CameraMirror mirror(*camera, (dir / "cache").string());
  ASSERT_FALSE(mirror.Create());
  ASSERT_EQ(mirror.Fill(List(*camera), nullptr).copied, 5);
  // Renamed and not deleted, so that the test can still look at the camera's files after the
  // device has lost them.
  fs::rename(dir / "card", dir / "unplugged");
  const std::string copy = mirror.Folder() + "/DCIM/100TEST/IMG_0002.JPG";
  EXPECT_TRUE(mirror.RemoveFromCamera(copy));
  // The copy goes only once the camera's file is gone. After a failed removal both remain.
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(dir / "unplugged/DCIM/100TEST/IMG_0002.JPG"));
}

TEST(CameraNames, OnlyOnePathComponentIsSafe) {
  for (const char* name : {"IMG_0001.JPG", "100CANON", ".hidden", "写真.jpg"})
    EXPECT_TRUE(IsSafeCameraName(name)) << name;
  // These are std::string and not const char*, because the last name holds a NUL: given its length
  // of 3 it stays "a\0b", where a plain literal would be read as "a" and accepted.
  for (const std::string& name :
       std::vector<std::string>{"", ".", "..", "a/b", "/", std::string("a\0b", 3)})
    EXPECT_FALSE(IsSafeCameraName(name)) << name;
}

}  // namespace
}  // namespace lumidrop
