#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/camera_device.h"
#include "platform/device_folders.h"

namespace lumidrop {

// A mounted filesystem as the drive watcher sees it.
struct MountedVolume {
  std::string mountPoint;
  std::string deviceNumber;  // "major:minor"
  std::string source;        // the mounted device or filesystem name
  bool removable = false;
};

// Where the watcher learns which filesystems are mounted and how large they are.
class MediaSource {
 public:
  virtual ~MediaSource() = default;
  // Every mounted filesystem; empty when the mount table cannot be read.
  virtual std::vector<MountedVolume> ListVolumes() = 0;
  // Total size in bytes of the filesystem that holds path; 0 when the path does not exist.
  virtual std::uint64_t TotalBytes(const std::string& path) = 0;
  // The name a user knows the volume by: its label, else the name of its mount folder.
  virtual std::string VolumeName(const MountedVolume& volume) = 0;
  // The storages of cameras and phones on a cable, listed with a time bound.
  virtual DeviceListing ListDevices() { return {}; }
  // The cameras and phones on a USB cable that libgphoto2 finds, each with whether gvfs shows
  // it already (one of the listing's device folders).
  struct CableCamera {
    DetectedCamera camera;
    bool shownByGvfs = false;
  };
  virtual std::vector<CableCamera> ListCameras(const DeviceListing& gvfs) {
    (void)gvfs;
    return {};
  }
};

// The mount table of /proc/self/mountinfo and the devices of sysfs. A filesystem is removable
// when its block device, or a device above it, reports removable media, or is an SD card on an
// MMC host. Never removable: a disk that holds a filesystem the running system uses (/, /boot,
// /boot/efi, /usr, /var, /home, swap), optical drives, eMMC, and disks that do not report
// removable media (USB hard disks among them). Every place read can be moved for tests.
// A name of /dev/disk/by-label as the filesystem holds it: udev writes "\x20" for a blank and
// the like (a malformed escape stays as it is).
std::string UnescapeLabel(const std::string& text);

class LinuxMediaSource : public MediaSource {
 public:
  explicit LinuxMediaSource(std::string mountInfoPath = "/proc/self/mountinfo",
                            std::string sysfsRoot = "/sys",
                            std::string labelFolder = "/dev/disk/by-label",
                            std::string swapsPath = "/proc/swaps",
                            std::string gvfsFolder = DeviceFolders::SessionGvfsFolder());
  std::vector<MountedVolume> ListVolumes() override;
  std::uint64_t TotalBytes(const std::string& path) override;
  std::string VolumeName(const MountedVolume& volume) override;
  DeviceListing ListDevices() override;
  // Asks libgphoto2 only when the devices on the USB buses changed since the last look.
  std::vector<CableCamera> ListCameras(const DeviceListing& gvfs) override;

  // Parses the text of a mountinfo file (without classifying the devices).
  static std::vector<MountedVolume> ParseMountInfo(const std::string& text);

 private:
  // The sysfs folder of the whole disk that holds a block device; empty when unknown.
  std::string DiskOf(const std::string& deviceNumber) const;
  // The disks of the running system's own filesystems and swap.
  std::vector<std::string> SystemDisks(const std::vector<MountedVolume>& volumes) const;
  bool IsRemovable(const std::string& deviceNumber,
                   const std::vector<std::string>& systemDisks) const;

  std::string mountInfoPath_;
  std::string sysfsRoot_;
  std::string labelFolder_;
  std::string swapsPath_;
  DeviceFolders devices_;
  std::optional<std::string> usbSignature_;  // of the last look at the USB buses
  std::vector<DetectedCamera> usbCameras_;   // what libgphoto2 found then
};

}  // namespace lumidrop
