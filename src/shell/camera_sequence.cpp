#include "shell/camera_sequence.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <atomic>
#include <memory>

#include "dialogs/background_count.h"
#include "dialogs/dialog_services.h"
#include "dialogs/serve_events.h"
#include "platform/camera_mirror.h"
#include "platform/termination_signal.h"
#include "shell/transfer_sequence.h"

namespace lumidrop {
namespace {

class CameraReadIn final : public ReadInSource {
 public:
  CameraReadIn(const AppSettings& app, const DetectedCamera& found) : found_(found) {
    RunServingEvents([&] {
      camera_ = CameraDevice::Open(found.port, found.model, error_);
      int unsafeNames = 0;  // such files are not taken
      if (camera_)
        error_ = camera_->ListFiles(listed_, unsafeNames);
    });
    for (const CameraFileEntry& file : listed_)
      if (ImportTakesCameraFile(file, app.Exts, IsOn(app.OnlyDCF)))
        taken_.push_back(file);
  }

  // The error box for a camera that could not be opened or listed; false when there was none.
  bool ShowOpenError() const {
    if (!error_)
      return false;
    QString text;
    if (IsCameraBusy(error_))
      text = QCoreApplication::translate("Camera", "カメラ「%1」は他のプログラムが使っています.")
                 .arg(Model());
    else if (!camera_)
      text = QCoreApplication::translate("Camera", "カメラ「%1」に接続できません.\n(%2)")
                 .arg(Model(), QString::fromStdString(error_.message()));
    else
      text =
          QCoreApplication::translate("Camera", "カメラ「%1」のファイルの一覧を読めません.\n(%2)")
              .arg(Model(), QString::fromStdString(error_.message()));
    ShowErrorBox(nullptr, text);
    return true;
  }

  int Count() const override { return static_cast<int>(taken_.size()); }

  std::string ReadIn() override {
    const std::string parent = CameraMirrorParent();
    mirror_ = std::make_unique<CameraMirror>(*camera_, parent);
    if (const std::error_code error = mirror_->Create()) {
      ShowErrorBox(
          nullptr,
          QCoreApplication::translate("Camera",
                                      "カメラのファイルを置く一時フォルダを作れません.\n%1\n(%2)")
              .arg(QString::fromStdString(parent), QString::fromStdString(error.message())));
      return {};
    }
    QProgressDialog window(
        QCoreApplication::translate("Camera", "カメラ「%1」から画像ファイルを読み込んでいます...")
            .arg(Model()),
        QCoreApplication::translate("Camera", "キャンセル"), 0, 1000);
    window.setWindowTitle(QCoreApplication::translate("Camera", "カメラからの読み込み"));
    window.setWindowModality(Qt::ApplicationModal);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(0);
    std::atomic<bool> stop{false};
    QObject::connect(&window, &QProgressDialog::canceled, [&stop] { stop.store(true); });
    QObject::connect(&window, &QDialog::finished, [&stop] { stop.store(true); });
    window.show();

    CameraMirror::FillResult filled;
    RunServingEvents([&] {
      filled = mirror_->Fill(taken_, [&](std::uint64_t done, std::uint64_t total) {
        const int permille = total ? static_cast<int>(done * 1000 / total) : 1000;
        QMetaObject::invokeMethod(
            &window, [&window, permille] { window.setValue(permille); }, Qt::QueuedConnection);
        return !stop.load() && !TerminationRequested();
      });
    });
    window.hide();

    complete_ = !filled.error && filled.unread.empty();
    if (filled.error == std::errc::operation_canceled || TerminationRequested())
      return {};
    if (filled.error == std::errc::no_space_on_device && filled.copied == 0) {
      ShowErrorBox(nullptr, QCoreApplication::translate(
                                "Camera", "カメラのファイルを一時的に置く空きが足りません.\n%1")
                                .arg(QString::fromStdString(parent)));
      return {};
    }
    if (filled.error || !filled.unread.empty()) {
      ShowErrorBox(nullptr, QCoreApplication::translate(
                                "Camera",
                                "カメラ「%1」のファイルのうち %2 件を読み込めませんでした.\n"
                                "読み込めたファイルだけを転送し, 読み込めなかったファイル"
                                "と同じ撮影のファイルはカメラに残します.")
                                .arg(Model())
                                .arg(taken_.size() - filled.copied));
      // A camera that stopped answering keeps everything; a file that could not be read keeps
      // its own shot (the mirror refuses to delete it).
      complete_ = !filled.error;
    }
    return filled.copied > 0 ? mirror_->Folder() : std::string();
  }

  bool ReadCompletely() const override { return complete_; }
  bool Remove(const std::string& path) override {
    return mirror_ && !mirror_->RemoveFromCamera(path);
  }
  std::string Shown(const std::string& text) const override {
    return mirror_ ? mirror_->ShownText(text) : text;
  }

 private:
  QString Model() const { return QString::fromStdString(found_.model); }

  DetectedCamera found_;
  std::unique_ptr<CameraDevice> camera_;
  std::error_code error_;
  std::vector<CameraFileEntry> listed_;
  std::vector<CameraFileEntry> taken_;
  std::unique_ptr<CameraMirror> mirror_;
  bool complete_ = false;
};

}  // namespace

bool RunCameraSequence(const AppSettings& app, SettingsStore& store, const std::string& caption,
                       const DetectedCamera& camera, int mode, const std::string& headline,
                       DesktopNotifier* notifier) {
  CameraReadIn readIn(app, camera);
  if (readIn.ShowOpenError())
    return true;
  if (readIn.Count() == 0)
    return false;
  return RunTransferSequence(app, store, caption, {}, mode, headline, &readIn, notifier);
}

}  // namespace lumidrop
