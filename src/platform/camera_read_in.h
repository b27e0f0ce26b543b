#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/camera_device.h"
#include "platform/camera_mirror.h"

namespace lumidrop {

// A camera's files read into a folder of their own, which a run then walks as it walks a
// card; the same steps for both programs, each of which tells its user in its own way.
class CameraReadIn {
 public:
  // Opens the camera on its port; an error when it cannot be opened (IsCameraBusy,
  // IsCameraMissing tell why).
  [[nodiscard]] std::error_code Open(const std::string& port, const std::string& model);

  // Lists the camera's files and keeps those an import takes (exts; only under a DCIM folder
  // with onlyDcim); an error when the listing failed.
  [[nodiscard]] std::error_code List(const std::string& exts, bool onlyDcim);

  // Names the camera listed that are not safe to use as file names (those files are not
  // taken), the files taken, and their size.
  int UnsafeNames() const { return unsafeNames_; }
  const std::vector<CameraFileEntry>& Taken() const { return taken_; }
  // Keeps of the files taken only those keep says yes to (the shots the user chose): only they
  // are read in.
  void KeepOnly(const std::function<bool(const CameraFileEntry&)>& keep);
  // The camera's own small picture of a file taken; an error where it has none.
  [[nodiscard]] std::error_code Preview(const CameraFileEntry& file,
                                        std::vector<std::uint8_t>& bytes);
  int Count() const { return static_cast<int>(taken_.size()); }
  std::uint64_t Bytes() const;
  // The camera's port, for messages.
  std::string Port() const { return camera_ ? camera_->Port() : std::string(); }

  // How a read-in ended.
  struct Result {
    enum class Outcome {
      kRead,           // every file taken is in the folder
      kPartly,         // some files could not be read (unread) or the camera stopped answering
                       // (error): what was read is in the folder
      kFolderNotMade,  // the folder could not be made in parent (error)
      kNoSpace,        // no room for the files, nothing read
      kStopped,        // the user or the program stopped it
    };
    Outcome outcome = Outcome::kRead;
    std::error_code error;
    std::string parent;                   // where the folder was to be made
    std::vector<CameraFileEntry> unread;  // listed, then not read
    int copied = 0;
  };
  // Reads the files taken into a new folder; progress gets the bytes read and to read, and
  // stops the reading when it answers false.
  Result ReadIn(const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress);

  // The folder the run walks (empty before a read-in).
  std::string Folder() const { return mirror_ ? mirror_->Folder() : std::string(); }
  // Every file taken was read, or those not read keep their shots on the camera: the camera's
  // files may be deleted after verification. False when the camera stopped answering.
  bool ReadCompletely() const { return complete_; }
  // Deletes on the camera the file a path of the folder came from.
  bool Remove(const std::string& path);
  // A text with the folder's paths shown as the camera's own.
  std::string Shown(const std::string& text) const;

 private:
  std::unique_ptr<CameraDevice> camera_;
  std::vector<CameraFileEntry> taken_;
  int unsafeNames_ = 0;
  std::unique_ptr<CameraMirror> mirror_;
  bool complete_ = false;
};

}  // namespace lumidrop
