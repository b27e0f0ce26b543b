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
  if (app.OnlyDCF == 1 && !storage.hasDcim)
    return 0;
  return std::max<std::uint64_t>(storage.totalBytes, 1);
}

std::string StorageSource(const DeviceStorage& storage, const AppSettings& app) {
  return storage.path + (app.OnlyDCF == 1 ? "/DCIM/" : "/");
}

// Brings the table's device storages in line with a listing, offering what is new. Storages of
// devices that did not answer in time keep their state until they do.
void CheckDeviceStorages(ShellState& state, const AppSettings* app, MediaSource& media,
                         const OfferMedium* offer) {
  const DeviceListing devices = media.ListDevices();
  if (!devices.rootAnswered)
    return;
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
  CheckDeviceStorages(state, nullptr, media, nullptr);
}

void CheckDrives(ShellState& state, const AppSettings& app, MediaSource& media,
                 const OfferMedium& offer) {
  if (app.WatchDrive != 1 || state.DriveCheckBusy != 0 || state.Ready != 1)
    return;
  state.Ready = 0;
  state.DriveCheckBusy = 1;

  std::map<std::string, MountedVolume> mounted;
  for (MountedVolume& volume : media.ListVolumes()) mounted[volume.mountPoint] = volume;
  // Filesystems that went away read as empty drives.
  for (auto& [mountPoint, entry] : state.DriveTable)
    if (entry.DriveType != kDeviceStorage && !mounted.count(mountPoint))
      entry = DriveState{};

  for (const auto& [mountPoint, volume] : mounted) {
    std::string path = RootPath(volume);
    if (app.OnlyDCF == 1)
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
  CheckDeviceStorages(state, &app, media, &offer);

  state.DriveCheckBusy = 0;
  state.Ready = 1;
}

}  // namespace lumidrop
