#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace lumidrop {

// What the drive watcher remembers of one mounted filesystem.
struct DriveState {
  int DriveType = 0;             // 1 when the filesystem sits on removable media, else 0
  std::uint64_t TotalBytes = 0;  // 0 when no medium was readable
};

// State of the resident shell shared by the tray, the watcher and the transfer sequence.
struct ShellState {
  bool Ready = false;  // while the shell is idle
  bool DriveCheckBusy = false;
  int WatchIntervalSeconds = 0;
  bool WatchTimerSet = false;
  // Keyed by mount point; std::map keeps the poll in sorted order of mount points.
  std::map<std::string, DriveState> DriveTable;
  // Cameras on a cable found by libgphoto2, by port: the polls that have seen it, or
  // kCameraOffered once it was offered (or was there at start, or gvfs shows it).
  std::map<std::string, int> CameraTable;
};
inline constexpr int kCameraOffered = -1;

// The folder that was current when the program started, with a separator appended.
const std::string& StartFolder();
void SetStartFolder(const std::string& folder);

// The maker and camera database file of this process: set at start-up (the user's data
// folder, or the importer's --db); until then "MakerAndCameraDB.txt" in the start folder.
std::string MakerCameraDbPath();
void SetMakerCameraDbPath(const std::string& path);

}  // namespace lumidrop
