/*
 * Tells from mountinfo and sysfs which mounted volumes are removable media, and which cameras hang
 * on a USB cable. For volumes, the mounts are parsed first, then the disks the running system uses
 * are gathered from them and from the swap list, and each volume is judged by a climb through
 * sysfs from its device number. Disks are compared by their resolved sysfs folder, so a further
 * partition on a system disk is ruled out as well. Cameras are detected again only when the USB
 * signature changes.
 */
#include "platform/removable_media.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/usb_devices.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// mountinfo writes blanks, tabs, newlines and backslashes in paths as octal escapes.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() &&
        std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      // "\040" is octal for 32, a blank. Adding 3 leaves i on the last digit, and the loop steps
      // past it.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A file that cannot be read gives an empty line, so callers can compare the result with "1" or
// "SD" without asking first whether the file exists.
std::string ReadFirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

// Turns each \xHH in a label link's name into its byte: "EOS\x20DIGITAL" becomes "EOS DIGITAL".
// Characters of several bytes come together again byte by byte, and an incomplete escape is copied
// unchanged.
std::string UnescapeLabel(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

LinuxMediaSource::LinuxMediaSource(std::string mountInfoPath, std::string sysfsRoot,
                                   std::string labelFolder, std::string swapsPath,
                                   std::string gvfsFolder)
    : mountInfoPath_(std::move(mountInfoPath)),
      sysfsRoot_(std::move(sysfsRoot)),
      labelFolder_(std::move(labelFolder)),
      swapsPath_(std::move(swapsPath)),
      devices_(std::move(gvfsFolder)) {}

DeviceListing LinuxMediaSource::ListDevices() {
  return devices_.List();
}

std::vector<MediaSource::CableCamera> LinuxMediaSource::ListCameras(const DeviceListing& gvfs) {
  const std::string signature = UsbDeviceSignature(sysfsRoot_);
  if (signature != usbSignature_) {
    // Kept before the detection runs, so an empty result also stands until the signature changes.
    usbSignature_ = signature;
    usbCameras_.clear();
    // Only cameras on a cable: a disk: port is a mounted card, which the drive poll offers.
    for (DetectedCamera& camera : DetectCameras())
      if (camera.port.rfind("usb:", 0) == 0)
        usbCameras_.push_back(std::move(camera));
  }
  std::vector<CableCamera> cameras;
  for (const DetectedCamera& camera : usbCameras_) {
    // The gvfs mark is worked out anew on each call, even for remembered cameras, because device
    // folders can come and go while the USB signature stays the same. It stays false when the port
    // leads to no USB device.
    CableCamera found{camera, false};
    if (const auto device = UsbDeviceOfPort(sysfsRoot_, camera.port)) {
      for (const std::string& folder : gvfs.deviceFolders)
        found.shownByGvfs =
            found.shownByGvfs || DeviceFolderIsUsbDevice(fs::path(folder).filename().string(),
                                                         device->serial, device->product);
    }
    cameras.push_back(std::move(found));
  }
  return cameras;
}

std::vector<MountedVolume> LinuxMediaSource::ParseMountInfo(const std::string& text) {
  std::vector<MountedVolume> volumes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // For example, "36 25 8:17 / /media/ken/EOS rw shared:1 - vfat /dev/sdb1 rw" gives mount point
    // /media/ken/EOS, device number 8:17 and source /dev/sdb1.
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    if (!(fields >> id >> parent >> device >> root >> mountPoint))
      continue;
    // Optional fields end with "-"; then the filesystem type and the source follow.
    std::string field, type, source;
    while (fields >> field && field != "-") {
    }
    fields >> type >> source;
    volumes.push_back({Unescape(mountPoint), device, Unescape(source), false});
  }
  return volumes;
}

std::string LinuxMediaSource::DiskOf(const std::string& deviceNumber) const {
  std::error_code ec;
  // The entry for 8:17 may resolve to a folder ending in sdb/sdb1, whose parent sdb is then the
  // disk. Numbers without a block device, such as those of tmpfs, have no entry and give an empty
  // text.
  const fs::path device = fs::canonical(fs::path(sysfsRoot_) / "dev/block" / deviceNumber, ec);
  if (ec)
    return {};
  // A partition's folder lies inside its disk's and holds a "partition" file.
  return (fs::exists(device / "partition", ec) ? device.parent_path() : device).string();
}

// Collects device numbers first and maps them to disks at the end. A disk may appear several
// times, which does not matter to the search in IsRemovable.
std::vector<std::string> LinuxMediaSource::SystemDisks(
    const std::vector<MountedVolume>& volumes) const {
  static const char* const kSystemMounts[] = {"/", "/boot", "/boot/efi", "/usr", "/var", "/home"};
  std::vector<std::string> numbers;
  // Gives "major:minor", the form of the names under dev/block, and an empty text for anything but
  // a block device.
  const auto deviceNumberOf = [](const std::string& path) -> std::string {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
      return {};
    return std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  };
  for (const MountedVolume& volume : volumes) {
    for (const char* system : kSystemMounts) {
      if (volume.mountPoint != system)
        continue;
      numbers.push_back(volume.deviceNumber);
      // Filesystems such as btrfs show a device number of their own: the source names the disk.
      if (const std::string real = deviceNumberOf(volume.source); !real.empty())
        numbers.push_back(real);
    }
  }
  std::ifstream swaps(swapsPath_);
  std::string line;
  std::getline(swaps, line);  // the heading
  while (std::getline(swaps, line)) {
    std::istringstream fields(line);
    std::string path;
    if (fields >> path) {
      // A swap file is no block device and adds nothing here; only swap partitions do.
      if (const std::string number = deviceNumberOf(Unescape(path)); !number.empty())
        numbers.push_back(number);
    }
  }
  std::vector<std::string> disks;
  for (const std::string& number : numbers)
    if (std::string disk = DiskOf(number); !disk.empty())
      disks.push_back(std::move(disk));
  return disks;
}

bool LinuxMediaSource::IsRemovable(const std::string& deviceNumber,
                                   const std::vector<std::string>& systemDisks) const {
  const std::string disk = DiskOf(deviceNumber);
  if (disk.empty())
    return false;
  // The running system's own disk is never offered, whatever bus it sits on.
  for (const std::string& system : systemDisks)
    if (system == disk)
      return false;
  // Optical drives report removable media; a disc is no camera card.
  const fs::path diskPath(disk);
  if (diskPath.filename().string().rfind("sr", 0) == 0 ||
      ReadFirstLine(diskPath / "device/type") == "5")
    return false;
  std::error_code ec;
  // Both ends are resolved so that the climb can recognise the sysfs root; the root_path() test
  // ends it if that root could not be resolved.
  const fs::path root = fs::canonical(sysfsRoot_, ec);
  fs::path device = fs::canonical(fs::path(sysfsRoot_) / "dev/block" / deviceNumber, ec);
  for (; !device.empty() && device != root && device != device.root_path();
       device = device.parent_path()) {
    // A partition has no such file of its own, so sdb1 reads as empty and the answer comes from
    // sdb above it.
    if (ReadFirstLine(device / "removable") == "1")
      return true;
    // An MMC host's card says what it is: an SD card is removable, eMMC is soldered in.
    const std::string mmcType = ReadFirstLine(device / "type");
    // For mmcblk0p1 the parent mmcblk0 passes the name test too, but no type is read there, so the
    // climb goes on to the card's folder under mmc0.
    if (device.parent_path().filename().string().rfind("mmc", 0) == 0 &&
        (mmcType == "SD" || mmcType == "MMC"))
      return mmcType == "SD";
  }
  return false;
}

std::vector<MountedVolume> LinuxMediaSource::ListVolumes() {
  std::ifstream in(mountInfoPath_);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<MountedVolume> volumes = ParseMountInfo(text.str());
  // Needs the complete list, so the flags are set in a second pass. Volumes that are not removable
  // stay in the result.
  const std::vector<std::string> systemDisks = SystemDisks(volumes);
  for (MountedVolume& volume : volumes)
    volume.removable = IsRemovable(volume.deviceNumber, systemDisks);
  return volumes;
}

std::uint64_t LinuxMediaSource::TotalBytes(const std::string& path) {
  struct statvfs info;
  if (::statvfs(path.c_str(), &info) != 0)
    return 0;
  // Blocks are counted in units of f_frsize: 7812500 blocks of 4096 bytes make 32000000000. The
  // cast comes first so that the product is formed in 64 bits.
  return static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
}

std::string LinuxMediaSource::VolumeName(const MountedVolume& volume) {
  std::error_code ec;
  const fs::path source = fs::canonical(volume.source, ec);
  if (!ec) {
    for (const auto& entry : fs::directory_iterator(labelFolder_, ec)) {
      std::error_code linkError;
      // Label entries are links to device nodes, so both sides are resolved before they are
      // compared. A dangling link sets linkError and is passed over.
      if (fs::canonical(entry.path(), linkError) == source && !linkError)
        return UnescapeLabel(entry.path().filename().string());
    }
  }
  // Without a label, the name of the mount folder (udisks names it after the label or the
  // filesystem's serial), not the whole path.
  const std::string name = fs::path(volume.mountPoint).filename().string();
  // The mount point "/" has no last part, so it is shown whole.
  return name.empty() ? volume.mountPoint : name;
}

}  // namespace lumidrop
