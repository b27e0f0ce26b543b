#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/camera_read_in.h"

namespace lumidrop {

// The camera lumidrop-import reads from: opened on its port, its files listed, and those the
// import takes read into a private folder that the run then walks as it walks a card.
class CameraSource {
 public:
  // err receives one-line messages; on a terminal the reading shows its progress there.
  CameraSource(std::FILE* err, bool terminal) : err_(err), terminal_(terminal) {}

  // Opens the camera and reads the files exts names. False when nothing can be imported (the
  // camera is missing or busy, the listing failed, no room for the files): the message is
  // printed. stopped is asked between files (Ctrl-C).
  bool Prepare(const std::string& port, const std::string& model, const std::string& exts,
               const std::function<bool()>& stopped);

  // Called with the camera's files once they are listed, before any is read: it may keep only
  // some (KeepOnly), or answer false to read none (--list); Prepare then returns false.
  std::function<bool(CameraReadIn&)> BeforeReadIn;

  // The folder the run walks.
  std::string Folder() const { return camera_.Folder(); }
  // Every file the camera listed for the import was read: its files may be deleted after
  // verification. False after a file that could not be read or a camera that stopped answering.
  bool ReadCompletely() const { return camera_.ReadCompletely(); }
  // Some listed file was not imported (gone before it was read, a name not safe to use, a
  // camera that stopped answering): the run did not do all it was asked.
  bool HadProblems() const { return problems_; }
  // The camera's name for the paths of the folder in a line of the log.
  std::string Shown(const std::string& line) const;
  // Deletes on the camera the file a path of the folder came from.
  bool Remove(const std::string& path);

 private:
  void Report(const std::string& message) const;

  std::FILE* err_;
  bool terminal_;
  CameraReadIn camera_;
  bool problems_ = false;
};

}  // namespace lumidrop
