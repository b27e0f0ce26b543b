#include "shell/drive_watcher.h"

#include <algorithm>
#include <map>
#include <set>

namespace lumidrop {
namespace {

std::string RootPath(const MountedVolume& volume) {
  return volume.mountPoint == "/" ? "/" : volume.mountPoint + "/";
}

// A camera's or phone's storage in the drive table, keyed by its folder.
constexpr int kDeviceStorage = 2;

// What a storage reads as: with OnlyDCF only its DCIM folder counts, and a storage that
// reports no size but is there still holds a medium.
std::uint64_t StorageSize(const DeviceStorage& storage, const AppSettings& app) {
  if (IsOn(app.OnlyDCF) && !storage.hasDcim)
    return 0;
  return std::max<std::uint64_t>(storage.totalBytes, 1);
}

std::string StorageSource(const DeviceStorage& storage, const AppSettings& app) {
  return storage.path + (IsOn(app.OnlyDCF) ? "/DCIM/" : "/");
}

// Brings the table's device storages in line with a listing, offering what is new. Storages of
// devices that did not answer in time keep their state until they do.
DeviceListing CheckDeviceStorages(ShellState& state, const AppSettings* app, MediaSource& media,
                                  const OfferMedium* offer) {
  DeviceListing devices = media.ListDevices();
  if (!devices.rootAnswered)
    return devices;
  std::set<std::string> listed;
  for (const DeviceStorage& storage : devices.storages) {
    listed.insert(storage.path);
    DriveState now;
    now.DriveType = kDeviceStorage;
    now.TotalBytes =
        app ? StorageSize(storage, *app) : std::max<std::uint64_t>(storage.totalBytes, 1);
    if (offer && now.TotalBytes != 0 && state.DriveTable[storage.path].TotalBytes == 0)
      (*offer)(StorageSource(storage, *app), storage.displayName);
    state.DriveTable[storage.path] = now;
  }
  const auto waiting = [&devices](const std::string& path) {
    return std::any_of(
        devices.unansweredDevices.begin(), devices.unansweredDevices.end(),
        [&path](const std::string& device) { return path.rfind(device + "/", 0) == 0; });
  };
  for (auto& [path, entry] : state.DriveTable)
    if (entry.DriveType == kDeviceStorage && !listed.count(path) && !waiting(path))
      entry = DriveState{kDeviceStorage, 0};  // unplugged: offered again when it is back
  return devices;
}

// Brings the camera table in line with what libgphoto2 finds; without offer (at start) every
// camera counts as offered.
void CheckCameras(ShellState& state, const DeviceListing& gvfs, MediaSource& media,
                  const OfferCamera* offer) {
  if (!gvfs.rootAnswered)
    return;  // gvfs may be taking a device: asked again at the next poll
  std::set<std::string> present;
  for (const MediaSource::CableCamera& found : media.ListCameras(gvfs)) {
    present.insert(found.camera.port);
    int& polls = state.CameraTable[found.camera.port];
    if (!offer || found.shownByGvfs) {
      polls = kCameraOffered;
      continue;
    }
    if (polls != kCameraOffered && ++polls >= 2) {
      polls = kCameraOffered;
      (*offer)(found.camera);
    }
  }
  for (auto it = state.CameraTable.begin(); it != state.CameraTable.end();)
    it = present.count(it->first) ? std::next(it) : state.CameraTable.erase(it);
}

}  // namespace

void TakeDriveSnapshot(ShellState& state, MediaSource& media) {
  state.DriveTable.clear();
  for (const MountedVolume& volume : media.ListVolumes()) {
    DriveState entry;
    entry.DriveType = volume.removable ? 1 : 0;
    // Only removable media are ever asked for their size: a dead network mount could hang.
    if (volume.removable)
      entry.TotalBytes = media.TotalBytes(RootPath(volume));
    state.DriveTable[volume.mountPoint] = entry;
  }
  state.CameraTable.clear();
  CheckCameras(state, CheckDeviceStorages(state, nullptr, media, nullptr), media, nullptr);
}

void CheckDrives(ShellState& state, const AppSettings& app, MediaSource& media,
                 const OfferMedium& offer, const OfferCamera& offerCamera) {
  if (!IsOn(app.WatchDrive) || state.DriveCheckBusy || !state.Ready)
    return;
  state.Ready = false;
  state.DriveCheckBusy = true;

  std::map<std::string, MountedVolume> mounted;
  for (MountedVolume& volume : media.ListVolumes()) mounted[volume.mountPoint] = volume;
  // Filesystems that went away read as empty drives.
  for (auto& [mountPoint, entry] : state.DriveTable)
    if (entry.DriveType != kDeviceStorage && !mounted.count(mountPoint))
      entry = DriveState{};

  for (const auto& [mountPoint, volume] : mounted) {
    std::string path = RootPath(volume);
    if (IsOn(app.OnlyDCF))
      path += "DCIM/";
    DriveState now;
    now.DriveType = volume.removable ? 1 : 0;
    if (volume.removable) {
      now.TotalBytes = media.TotalBytes(path);
      if (now.TotalBytes != 0 && state.DriveTable[mountPoint].TotalBytes == 0)
        offer(path, media.VolumeName(volume));
    }
    state.DriveTable[mountPoint] = now;
  }
  const DeviceListing devices = CheckDeviceStorages(state, &app, media, &offer);
  if (offerCamera)
    CheckCameras(state, devices, media, &offerCamera);

  state.DriveCheckBusy = false;
  state.Ready = true;
}

}  // namespace lumidrop
