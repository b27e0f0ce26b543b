// How a file is known on filesystems whose inode numbers cannot be trusted: one place however
// it is spelled or reached, and two places never one.
#include "base/file_identity.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>

#include "support/test_pictures.h"
#include "support/tmpfs_mount.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

TEST(FileIdentityTest, OnAnExfatCardAFileIsOnePlaceInAnyCaseAndThroughABindMount) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a card image";
  testing::TempDir dir;
  const std::string card = dir.str() + "/card";
  testing::CardImageMount mount(card, dir.str() + "/card.img", 32, {"/usr/sbin/mkfs.exfat"},
                                "exfat-fuse");
  if (!mount.ok())
    GTEST_SKIP() << "no exFAT through FUSE here";
  fs::create_directories(card + "/DCIM/100CAM");
  fs::create_directories(card + "/BACKUP");
  testing::WriteBytes(card + "/DCIM/100CAM/IMG_0001.JPG", {1, 2, 3});
  // The comparisons below are meant to hold without help from inode numbers; this makes sure the
  // mounted card is of that kind.
  EXPECT_FALSE(HasTrustworthyInodes(card));

  const auto backup = IdentityOf(card + "/BACKUP");
  ASSERT_TRUE(backup);
  EXPECT_EQ(IdentityOf(card + "/backup"), backup);
  // The dot is dropped, DCIM/.. leads back to the card's root, and Backup differs from BACKUP in
  // case alone, so this spelling ends at the same folder.
  EXPECT_EQ(IdentityOf(card + "/./DCIM/../Backup"), backup);
  EXPECT_NE(IdentityOf(card + "/DCIM"), backup);
  EXPECT_TRUE(IsAtOrBelow(card + "/dcim/../backup", *backup));
  EXPECT_FALSE(IsAtOrBelow(card + "/dcim/100cam", *backup));

  const std::string picture = card + "/DCIM/100CAM/IMG_0001.JPG";
  struct stat st;
  ASSERT_EQ(::lstat(picture.c_str(), &st), 0);
  // The form that takes the caller's lstat result must agree with the one given a path alone, here
  // in another case.
  EXPECT_EQ(IdentityOf(picture, st), IdentityOf(card + "/dcim/100cam/img_0001.jpg"));
  // Opening by a third spelling shows that the descriptor's identity does not depend on the case
  // used to open the file.
  const int fd = ::open((card + "/Dcim/100Cam/Img_0001.Jpg").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(IdentityOfFd(fd), IdentityOf(picture));
  ::close(fd);

  const std::string bound = dir.str() + "/bound";
  fs::create_directories(bound);
  ASSERT_EQ(::mount((card + "/DCIM").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0);
  // The bind mount shows DCIM itself at bound, so bound/100cam/IMG_0001.JPG is the card's
  // DCIM/100CAM/IMG_0001.JPG.
  EXPECT_EQ(IdentityOf(bound + "/100cam/IMG_0001.JPG"), IdentityOf(picture));
  EXPECT_TRUE(IsAtOrBelow(bound + "/100CAM", *IdentityOf(card + "/dcim")));
  ::umount2(bound.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace lumidrop
