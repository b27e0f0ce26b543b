#include "shell/drive_watcher.h"

#include <map>

namespace lumidrop {
namespace {

std::string RootPath(const MountedVolume& volume) {
  return volume.mountPoint == "/" ? "/" : volume.mountPoint + "/";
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
    if (!mounted.count(mountPoint))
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

  state.DriveCheckBusy = 0;
  state.Ready = 1;
}

}  // namespace lumidrop
