#include "platform/removable_media.h"

#include <gtest/gtest.h>

#include <map>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// A fake sysfs with one disk per kind of device a machine may have, each with one mounted
// filesystem; the root filesystem lives on eMMC, with a second partition beside it.
class FakeMachine {
 public:
  FakeMachine() {
    Disk("platform/soc/mmc_host/mmc1/mmc1:0001/block/mmcblk1", "mmcblk1p2", "179:2", "/");
    Partition("platform/soc/mmc_host/mmc1/mmc1:0001/block/mmcblk1", "mmcblk1p3", "179:3",
              "/media/ken/DATA");
    testing::WriteText(sys() / "devices/platform/soc/mmc_host/mmc1/mmc1:0001/type", "MMC\n");
    Disk("platform/soc/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0", "mmcblk0p1", "179:33",
         "/media/ken/SDCARD");
    testing::WriteText(sys() / "devices/platform/soc/mmc_host/mmc0/mmc0:aaaa/type", "SD\n");
    Disk("pci0000:00/usb1/1-1/1-1:1.0/host2/target2:0:0/2:0:0:0/block/sdb", "sdb1", "8:17",
         "/media/ken/STICK", "1");
    Disk("pci0000:00/usb1/1-2/1-2:1.0/host3/target3:0:0/3:0:0:0/block/sdc", "sdc1", "8:33",
         "/media/ken/EOS_DIGITAL", "1");
    Disk("pci0000:00/usb2/2-1/2-1:1.0/host4/target4:0:0/4:0:0:0/block/sdd", "sdd1", "8:49",
         "/media/ken/BACKUP", "0");
    Disk("pci0000:00/ata2/host1/target1:0:0/1:0:0:0/block/sr0", "", "11:0", "/media/ken/DVD", "1");
    testing::WriteText(sys() / "devices/pci0000:00/ata2/host1/target1:0:0/1:0:0:0/type", "5\n");
    Disk("virtual/block/loop0", "", "7:0", "/snap/core/1", "0");
    Disk("pci0000:00/0000:00:04.0/virtio1/block/vda", "vda1", "254:1", "/data", "0");
    mountinfo_ += "99 22 0:45 / /tmp rw - tmpfs tmpfs rw\n";
    testing::WriteText(dir_ / "mountinfo", mountinfo_);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path sys() const { return dir_ / "sys"; }

 private:
  // A disk (whose "removable" file says so when given) with a partition, or mounted whole.
  void Disk(const std::string& folder, const std::string& partition, const std::string& number,
            const std::string& mountPoint, const char* removable = nullptr) {
    const fs::path disk = sys() / "devices" / folder;
    fs::create_directories(disk);
    if (removable)
      testing::WriteText(disk / "removable", std::string(removable) + "\n");
    if (partition.empty()) {
      Link(disk, number, mountPoint);
    } else {
      Partition(folder, partition, number, mountPoint);
    }
  }
  void Partition(const std::string& folder, const std::string& partition, const std::string& number,
                 const std::string& mountPoint) {
    const fs::path path = sys() / "devices" / folder / partition;
    fs::create_directories(path);
    testing::WriteText(path / "partition", "1\n");
    Link(path, number, mountPoint);
  }
  void Link(const fs::path& device, const std::string& number, const std::string& mountPoint) {
    fs::create_directories(sys() / "dev/block");
    fs::create_directory_symlink(device, sys() / "dev/block" / number);
    ++count_;
    mountinfo_ += std::to_string(30 + count_) + " 1 " + number + " / " + mountPoint +
                  " rw - ext4 /dev/fake" + std::to_string(count_) + " rw\n";
  }

  testing::TempDir dir_;
  std::string mountinfo_;
  int count_ = 0;
};

TEST(LinuxMediaSource, OnlyCardsAndSticksAreRemovableNeverTheSystemsDiskOrDiscsOrHardDisks) {
  FakeMachine machine;
  LinuxMediaSource media(machine.Path("mountinfo"), machine.sys().string(),
                         machine.Path("no-labels"), machine.Path("no-swaps"));
  std::map<std::string, bool> removable;
  for (const MountedVolume& volume : media.ListVolumes())
    removable[volume.mountPoint] = volume.removable;
  const std::map<std::string, bool> expected = {
      {"/", false},                      // eMMC, and the running system
      {"/media/ken/DATA", false},        // another partition of the system's disk
      {"/media/ken/SDCARD", true},       // an SD card on an MMC host
      {"/media/ken/STICK", true},        // a USB stick
      {"/media/ken/EOS_DIGITAL", true},  // a USB card reader
      {"/media/ken/BACKUP", false},      // a USB hard disk
      {"/media/ken/DVD", false},         // an optical drive
      {"/snap/core/1", false},           // a loop device
      {"/data", false},                  // a virtio disk
      {"/tmp", false},                   // no block device
  };
  EXPECT_EQ(removable, expected);
}

TEST(LinuxMediaSource, ReadsTheMountTableWithItsEscapesAndNamesVolumes) {
  testing::TempDir dir;
  testing::WriteText(dir / "mountinfo",
                     "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                     "90 22 8:17 / /media/ken/EOS\\040DIGITAL rw,nosuid shared:50 - vfat "
                     "/dev/sdb1 rw,fmask=0022\n"
                     "91 22 8:33 / /media/ken/3A2B-1C4D rw - exfat /dev/sdc1 rw\n");
  fs::create_directories(dir / "by-label");
  testing::WriteText(dir / "dev-sdb1", "");
  fs::create_symlink(dir / "dev-sdb1", dir / "by-label/EOS\\x20DIGITAL");

  LinuxMediaSource media((dir / "mountinfo").string(), (dir / "sys").string(),
                         (dir / "by-label").string());
  const auto volumes = media.ListVolumes();
  ASSERT_EQ(volumes.size(), 3u);
  EXPECT_EQ(volumes[1].mountPoint, "/media/ken/EOS DIGITAL");
  EXPECT_EQ(volumes[1].deviceNumber, "8:17");

  MountedVolume labelled = volumes[1];
  labelled.source = (dir / "dev-sdb1").string();
  EXPECT_EQ(media.VolumeName(labelled), "EOS DIGITAL");
  // Without a label: the mount folder's own name, not its path.
  EXPECT_EQ(media.VolumeName(volumes[2]), "3A2B-1C4D");

  // A malformed escape stays as it is.
  EXPECT_EQ(UnescapeLabel("A\\xZZ\\x2"), "A\\xZZ\\x2");

  EXPECT_GT(media.TotalBytes(dir.str()), 0u);
  EXPECT_EQ(media.TotalBytes(dir.str() + "/DCIM/"), 0u);
}

}  // namespace
}  // namespace lumidrop
