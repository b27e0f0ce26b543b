#include "app/camera_source.h"

namespace lumidrop {

namespace {

std::string Megabytes(std::uint64_t bytes) {
  const std::uint64_t tenths = (bytes + 52428) / 104858;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

}  // namespace

void CameraSource::Report(const std::string& message) const {
  std::fprintf(err_, "lumidrop-import: %s\n", message.c_str());
}

bool CameraSource::Prepare(const std::string& port, const std::string& model,
                           const std::string& exts, const std::function<bool()>& stopped) {
  std::error_code error;
  camera_ = CameraDevice::Open(port, model, error);
  if (!camera_) {
    if (port == "auto") {
      const std::vector<DetectedCamera> found = DetectCameras();
      if (found.size() > 1) {
        Report("カメラが複数つながっています. --camera でポートを指定してください:");
        for (const DetectedCamera& camera : found)
          std::fprintf(err_, "  %s  %s\n", camera.port.c_str(), camera.model.c_str());
        return false;
      }
    }
    if (IsCameraBusy(error))
      Report(
          "カメラは他のプログラムが使っています (ファイルマネージャーで開いているときは取り外して"
          "ください): " +
          port);
    else if (IsCameraMissing(error))
      Report("カメラが見つかりません: " + port);
    else
      Report("カメラに接続できません: " + port + " (" + error.message() + ")");
    return false;
  }

  std::vector<CameraFileEntry> listed;
  int unsafeNames = 0;
  if ((error = camera_->ListFiles(listed, unsafeNames))) {
    Report("カメラのファイルの一覧を読めません: " + camera_->Port() + " (" + error.message() + ")");
    return false;
  }
  if (unsafeNames > 0) {
    Report("カメラが示した名前のうち " + std::to_string(unsafeNames) +
           " 件はファイル名に使えないため転送しません.");
    problems_ = true;
  }
  std::vector<CameraFileEntry> taken;
  for (CameraFileEntry& file : listed)
    if (ImportTakesCameraFile(file, exts, false))
      taken.push_back(std::move(file));

  const std::string parent = CameraMirrorParent();
  mirror_ = std::make_unique<CameraMirror>(*camera_, parent);
  if ((error = mirror_->Create())) {
    Report("カメラのファイルを置く一時フォルダを作れません: " + parent + " (" + error.message() +
           ")");
    return false;
  }
  const auto progress = [this, &stopped](std::uint64_t done, std::uint64_t total) {
    if (terminal_)
      std::fprintf(err_, "\rカメラから読み込み中  %s / %s ", Megabytes(done).c_str(),
                   Megabytes(total).c_str());
    return !(stopped && stopped());
  };
  const CameraMirror::FillResult filled = mirror_->Fill(taken, progress);
  if (terminal_ && filled.copied > 0)
    std::fputc('\n', err_);
  for (const CameraFileEntry& file : filled.unread) {
    Report("カメラのファイルを読めません (同じ撮影のファイルはカメラに残します): " +
           camera_->Port() + (file.folder == "/" ? "" : file.folder) + "/" + file.name);
    problems_ = true;
  }
  if (filled.error == std::errc::no_space_on_device && filled.copied == 0) {
    std::uint64_t total = 0;
    for (const CameraFileEntry& file : taken) total += file.size;
    Report("カメラのファイルを一時的に置く空きが足りません: " + parent + " (" + Megabytes(total) +
           " 必要)");
    return false;
  }
  if (filled.error && filled.error != std::errc::operation_canceled) {
    Report("カメラから読み込めなくなりました (" + filled.error.message() +
           "). 読み込めたファイルだけを転送し, カメラのファイルは削除しません.");
    problems_ = true;
    return true;
  }
  complete_ = !filled.error;
  return true;
}

std::string CameraSource::Shown(const std::string& line) const {
  return mirror_ ? mirror_->ShownText(line) : line;
}

bool CameraSource::Remove(const std::string& path) {
  return mirror_ && !mirror_->RemoveFromCamera(path);
}

}  // namespace lumidrop
