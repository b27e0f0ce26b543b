/*
 * Brings a camera's files into a local folder through camera_, in a fixed order: open the port,
 * list, let BeforeReadIn choose, then copy. Prepare returns false where the run cannot go on,
 * while lesser trouble is reported, noted in problems_ and leaves the run going with what was
 * read. Shown and Remove then pass folder paths back to the same camera_ object.
 */
#include "app/camera_source.h"
#include "base/text_translation.h"

namespace lumidrop {

namespace {

std::string Megabytes(std::uint64_t bytes) {
  // Rounds to the nearest tenth of 1048576 bytes: 104858 is about one tenth and 52428 half of
  // that. 1500000 bytes give 1552428 / 104858 = 14, shown as "1.4 MB".
  const std::uint64_t tenths = (bytes + 52428) / 104858;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

}  // namespace

void CameraSource::Report(const std::string& message) const {
  std::fprintf(err_, "lumidrop-import: %s\n", message.c_str());
}

bool CameraSource::Prepare(const std::string& port, const std::string& model,
                           const std::string& exts, const std::function<bool()>& stopped) {
  if (const std::error_code error = camera_.Open(port, model)) {
    if (port == "auto") {
      // Cameras are counted only after opening "auto" has failed; with none or one found, the
      // general messages below explain the error instead.
      const std::vector<DetectedCamera> found = DetectCameras();
      if (found.size() > 1) {
        Report(
            UiText("Camera", "カメラが複数つながっています. --camera でポートを指定してください:"));
        for (const DetectedCamera& camera : found)
          std::fprintf(err_, "  %s  %s\n", camera.port.c_str(), camera.model.c_str());
        return false;
      }
    }
    if (IsCameraBusy(error))
      Report(FillText(UiText("Camera",
                             "カメラは他のプログラムが使っています (ファイルマネージャーで"
                             "開いているときは取り外してください): %1"),
                      {port}));
    else if (IsCameraMissing(error))
      Report(FillText(UiText("Camera", "カメラが見つかりません: %1"), {port}));
    else
      Report(
          FillText(UiText("Camera", "カメラに接続できません: %1 (%2)"), {port, error.message()}));
    return false;
  }
  if (const std::error_code error = camera_.List(exts, /*onlyDcim=*/false)) {
    Report(FillText(UiText("Camera", "カメラのファイルの一覧を読めません: %1 (%2)"),
                    {camera_.Port(), error.message()}));
    return false;
  }
  if (camera_.UnsafeNames() > 0) {
    Report(FillText(
        UiText("Camera", "カメラが示した名前のうち %1 件はファイル名に使えないため転送しません."),
        {std::to_string(camera_.UnsafeNames())}));
    problems_ = true;
  }
  // The hook needs the finished list and must run before ReadIn, since what it keeps decides what
  // is copied. Its refusal prints nothing here.
  if (BeforeReadIn && !BeforeReadIn(camera_))
    return false;
  const auto progress = [this, &stopped](std::uint64_t done, std::uint64_t total) {
    if (terminal_)
      std::fprintf(err_, "\r%s ",
                   FillText(UiText("Camera", "カメラから読み込み中  %1 / %2"),
                            {Megabytes(done), Megabytes(total)})
                       .c_str());
    // Returning false asks ReadIn to stop; an empty stopped function never does.
    return !(stopped && stopped());
  };
  using Outcome = CameraReadIn::Result::Outcome;
  const CameraReadIn::Result read = camera_.ReadIn(progress);
  if (read.outcome == Outcome::kFolderNotMade) {
    Report(FillText(UiText("Camera", "カメラのファイルを置く一時フォルダを作れません: %1 (%2)"),
                    {read.parent, read.error.message()}));
    return false;
  }
  if (terminal_ && read.copied > 0)
    std::fputc('\n', err_);
  for (const CameraFileEntry& file : read.unread) {
    Report(FillText(
        UiText("Camera", "カメラのファイルを読めません (同じ撮影のファイルはカメラに残します): %1"),
        {camera_.Port() + (file.folder == "/" ? "" : file.folder) + "/" + file.name}));
    problems_ = true;
  }
  if (read.outcome == Outcome::kNoSpace) {
    Report(
        FillText(UiText("Camera", "カメラのファイルを一時的に置く空きが足りません: %1 (%2 必要)"),
                 {read.parent, Megabytes(camera_.Bytes())}));
    return false;
  }
  // A partial read still ends in true, so the files that arrived are imported. Without an error
  // code, nothing is printed here.
  if (read.outcome == Outcome::kPartly && read.error) {
    Report(FillText(UiText("Camera",
                           "カメラから読み込めなくなりました (%1). 読み込めたファイルだけを"
                           "転送し, カメラのファイルは削除しません."),
                    {read.error.message()}));
    problems_ = true;
  }
  return true;
}

std::string CameraSource::Shown(const std::string& line) const {
  return camera_.Shown(line);
}

bool CameraSource::Remove(const std::string& path) {
  return camera_.Remove(path);
}

}  // namespace lumidrop
