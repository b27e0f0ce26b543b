#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/camera_device.h"

namespace lumidrop {

// A camera's files as a folder the transfer walks like a card: each file the import takes is
// read from the camera into a private folder, under the camera's folder path and name and with
// the camera's time, so that the walk, names, shots, collisions, turn and verified deletion are
// those of a folder import. Deleting a file of the folder through RemoveFromCamera deletes it on
// the camera. The folder and everything in it goes with the mirror.
class CameraMirror {
 public:
  // The mirror's folder is made in parent (see CameraMirrorParent).
  CameraMirror(CameraDevice& camera, std::string parent);
  ~CameraMirror();
  CameraMirror(const CameraMirror&) = delete;
  CameraMirror& operator=(const CameraMirror&) = delete;

  // Makes the private folder; its path is Folder() after.
  [[nodiscard]] std::error_code Create();
  const std::string& Folder() const { return folder_; }

  struct FillResult {
    int copied = 0;
    std::vector<CameraFileEntry> unread;  // listed, then not read (gone since, refused)
    std::uint64_t bytes = 0;
    // The camera stopped answering, the disk is full, or the reading was stopped: the files
    // read so far stay in the folder, the others are not there.
    std::error_code error;
  };
  // Reads files into the folder (in the order given). Before reading anything, their listed
  // sizes must fit on the folder's disk. A file that cannot be read is passed over, and its
  // shot's files stay on the camera; three in a row that cannot be read end the reading (the
  // camera is taken for gone). progress(bytesDone, bytesTotal) is called after each
  // file; false stops the reading (error operation_canceled).
  FillResult Fill(const std::vector<CameraFileEntry>& files,
                  const std::function<bool(std::uint64_t, std::uint64_t)>& progress);

  // The camera's file a path in the folder came from; nullptr for any other path.
  const CameraFileEntry* CameraFileOf(const std::string& path) const;
  // The text with each path in the folder shown as the camera's ("PORT/DCIM/100CANON/X.JPG").
  std::string ShownText(std::string text) const;
  // Deletes on the camera the file path came from, when the camera still holds it with the size
  // and time that were read and no file of its shot was left unread; then the copy here.
  [[nodiscard]] std::error_code RemoveFromCamera(const std::string& path);

 private:
  [[nodiscard]] std::error_code ReadOne(const CameraFileEntry& file, const std::string& path);

  CameraDevice& camera_;
  std::string parent_;
  std::string folder_;
  std::unordered_map<std::string, CameraFileEntry> byPath_;
  bool refreshed_ = false;                     // the camera's facts asked anew since the reading
  std::unordered_set<std::string> heldShots_;  // "folder/stem" of the shots of unread files
};

// Whether an import takes a camera's file: its extension is in exts, no folder on its path is
// hidden (the walk passes over folders whose names begin with a dot), and with onlyDcim it lies
// in a DCIM folder.
bool ImportTakesCameraFile(const CameraFileEntry& file, const std::string& exts, bool onlyDcim);

// Where mirrors are made: $XDG_CACHE_HOME/lumidrop (~/.cache/lumidrop). Mirrors left behind by
// a program that ended without removing its own are removed.
std::string CameraMirrorParent();

}  // namespace lumidrop
