/*
 * Carries a camera import from opening the device to deleting its files. List fills taken_,
 * KeepOnly may narrow it, and ReadIn copies what is left into a CameraMirror's folder. List and
 * ReadIn use the camera without checking for it, so Open must have succeeded first. Once made, the
 * mirror answers for the paths in its folder.
 */
#include "platform/camera_read_in.h"

namespace lumidrop {

std::error_code CameraReadIn::Open(const std::string& port, const std::string& model) {
  std::error_code error;
  camera_ = CameraDevice::Open(port, model, error);
  return camera_ ? std::error_code() : error;
}

std::error_code CameraReadIn::List(const std::string& exts, bool onlyDcim) {
  std::vector<CameraFileEntry> listed;
  unsafeNames_ = 0;
  // Cleared before the camera is asked, so a failed listing leaves nothing taken.
  taken_.clear();
  if (const std::error_code error = camera_->ListFiles(listed, unsafeNames_))
    return error;
  for (CameraFileEntry& file : listed)
    if (ImportTakesCameraFile(file, exts, onlyDcim))
      taken_.push_back(std::move(file));
  return {};
}

void CameraReadIn::KeepOnly(const std::function<bool(const CameraFileEntry&)>& keep) {
  std::erase_if(taken_, [&keep](const CameraFileEntry& file) { return !keep(file); });
}

std::error_code CameraReadIn::Preview(const CameraFileEntry& file,
                                      std::vector<std::uint8_t>& bytes) {
  if (!camera_)
    return std::make_error_code(std::errc::not_connected);
  return camera_->Preview(file, bytes);
}

std::uint64_t CameraReadIn::Bytes() const {
  std::uint64_t total = 0;
  // A size of 0 means the camera gave none, so the total can be less than what is read.
  for (const CameraFileEntry& file : taken_) total += file.size;
  return total;
}

CameraReadIn::Result CameraReadIn::ReadIn(
    const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress) {
  using Outcome = Result::Outcome;
  Result result;
  result.parent = CameraMirrorParent();
  // A mirror from an earlier read-in is destroyed here, and its folder with it.
  mirror_ = std::make_unique<CameraMirror>(*camera_, result.parent);
  if ((result.error = mirror_->Create())) {
    mirror_.reset();
    result.outcome = Outcome::kFolderNotMade;
    return result;
  }
  CameraMirror::FillResult filled = mirror_->Fill(taken_, progress);
  result.copied = filled.copied;
  result.unread = std::move(filled.unread);
  result.error = filled.error;
  // A camera that stopped answering keeps everything; a file that could not be read keeps its
  // own shot (the folder refuses to delete it).
  complete_ = !filled.error;
  // The order decides: a stop is kStopped even with files unread, and running out of room after
  // five files were copied is kPartly, not kNoSpace.
  if (filled.error == std::errc::operation_canceled)
    result.outcome = Outcome::kStopped;
  else if (filled.error == std::errc::no_space_on_device && filled.copied == 0)
    result.outcome = Outcome::kNoSpace;
  else if (filled.error || !result.unread.empty())
    result.outcome = Outcome::kPartly;
  return result;
}

bool CameraReadIn::Remove(const std::string& path) {
  return mirror_ && !mirror_->RemoveFromCamera(path);
}

std::string CameraReadIn::Shown(const std::string& text) const {
  return mirror_ ? mirror_->ShownText(text) : text;
}

}  // namespace lumidrop
