#include "platform/removable_media.h"

#include <gtest/gtest.h>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

TEST(LinuxMediaSource, ReadsTheMountTableAndClassifiesDevicesThroughSysfs) {
  testing::TempDir dir;
  // A USB card reader's partition, a disk that reports removable media, and a fixed disk.
  const fs::path sys = dir / "sys";
  fs::create_directories(sys / "devices/pci0000:00/usb1/1-1/host6/block/sdb/sdb1");
  fs::create_directories(sys / "devices/pci0000:00/ata1/host0/block/sda/sda1");
  fs::create_directories(sys / "devices/virtual/block/sdc/sdc1");
  testing::WriteText(sys / "devices/virtual/block/sdc/removable", "1\n");
  testing::WriteText(sys / "devices/pci0000:00/ata1/host0/block/sda/removable", "0\n");
  fs::create_directories(sys / "dev/block");
  fs::create_directory_symlink("../../devices/pci0000:00/usb1/1-1/host6/block/sdb/sdb1",
                               sys / "dev/block/8:17");
  fs::create_directory_symlink("../../devices/pci0000:00/ata1/host0/block/sda/sda1",
                               sys / "dev/block/8:1");
  fs::create_directory_symlink("../../devices/virtual/block/sdc/sdc1", sys / "dev/block/8:33");
  testing::WriteText(dir / "mountinfo",
                     "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                     "90 22 8:17 / /media/ken/EOS\\040DIGITAL rw,nosuid shared:50 - vfat "
                     "/dev/sdb1 rw,fmask=0022\n"
                     "91 22 8:33 / /media/ken/CARD rw - exfat /dev/sdc1 rw\n"
                     "92 22 0:45 / /tmp rw - tmpfs tmpfs rw\n");
  fs::create_directories(dir / "by-label");
  testing::WriteText(dir / "dev-sdb1", "");
  fs::create_symlink(dir / "dev-sdb1", dir / "by-label/EOS\\x20DIGITAL");

  LinuxMediaSource media((dir / "mountinfo").string(), sys.string(), (dir / "by-label").string());
  const auto volumes = media.ListVolumes();
  ASSERT_EQ(volumes.size(), 4u);
  EXPECT_EQ(volumes[1].mountPoint, "/media/ken/EOS DIGITAL");
  EXPECT_EQ(volumes[1].deviceNumber, "8:17");
  std::vector<bool> removable;
  for (const auto& v : volumes) removable.push_back(v.removable);
  EXPECT_EQ(removable, (std::vector<bool>{false, true, true, false}));

  MountedVolume labelled = volumes[1];
  labelled.source = (dir / "dev-sdb1").string();
  EXPECT_EQ(media.VolumeName(labelled), "EOS DIGITAL");
  EXPECT_EQ(media.VolumeName(volumes[2]), "/media/ken/CARD");

  EXPECT_GT(media.TotalBytes(dir.str()), 0u);
  EXPECT_EQ(media.TotalBytes(dir.str() + "/DCIM/"), 0u);
}

}  // namespace
}  // namespace lumidrop
