#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumidrop {

// A storage of a camera or phone on a USB cable, as the desktop's virtual filesystem shows it:
// a folder per device under $XDG_RUNTIME_DIR/gvfs ("gphoto2:host=…", "mtp:host=…"), a folder
// per storage inside.
struct DeviceStorage {
  std::string path;              // the storage's folder
  std::string deviceFolder;      // its device's folder
  std::string displayName;       // "Google Pixel 7"; with the storage's name when there are several
  std::uint64_t totalBytes = 0;  // of the storage (statvfs); 0 when it reports none
  bool hasDcim = false;
};

struct DeviceListing {
  bool rootAnswered = false;                   // the gvfs folder itself could be listed in time
  std::vector<DeviceStorage> storages;         // of every device that answered in time
  std::vector<std::string> unansweredDevices;  // device folders still being listed
  std::vector<std::string> deviceFolders;      // every device folder, answered or not
};

// Whether a device folder of gvfs ("gphoto2:host=Canon_Inc._Canon_EOS_600D_0123456789") is the
// USB device with this serial number, or without one, this product name.
bool DeviceFolderIsUsbDevice(const std::string& deviceFolderName, const std::string& serial,
                             const std::string& product);

// The name a user knows a device by, from the id in its folder name: escapes decoded,
// underscores to blanks, a maker's company name before the product dropped ("Canon Inc. "),
// a trailing serial number dropped. "mtp:host=Google_Pixel_7_28061FDH2004NK" gives
// "Google Pixel 7".
std::string DeviceDisplayName(const std::string& deviceFolderName);

// Lists the devices and their storages with a time bound. A FUSE folder of a busy or just
// unplugged device can block for seconds: each folder is listed on a thread of its own, and
// what has not answered within the bound is reported as unanswered (its thread goes on and its
// answer serves a later listing); the caller never waits longer than the bound.
class DeviceFolders {
 public:
  // What a folder holds: the names of its subfolders, or nothing when it cannot be listed.
  using ListSubfolders = std::function<std::vector<std::string>(const std::string& folder)>;

  explicit DeviceFolders(std::string gvfsRoot,
                         std::chrono::milliseconds bound = std::chrono::milliseconds(800),
                         ListSubfolders list = {});
  ~DeviceFolders();
  DeviceFolders(const DeviceFolders&) = delete;
  DeviceFolders& operator=(const DeviceFolders&) = delete;

  DeviceListing List();

  // The gvfs folder of this session: $XDG_RUNTIME_DIR/gvfs, else /run/user/<uid>/gvfs.
  static std::string SessionGvfsFolder();

 private:
  struct Job;
  std::shared_ptr<Job> Start(const std::string& key, std::function<void(Job&)> work);

  std::string root_;
  std::chrono::milliseconds bound_;
  ListSubfolders list_;
  std::map<std::string, std::shared_ptr<Job>> jobs_;
};

}  // namespace lumidrop
