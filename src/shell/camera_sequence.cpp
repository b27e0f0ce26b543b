/*
 * Runs the transfer sequence for a camera by wrapping it in a ReadInSource. Constructing the
 * wrapper opens the camera and lists its files; an error or an empty list ends the run there.
 * Otherwise RunTransferSequence gets a pointer to the wrapper, through which it can offer a choice
 * of files, read them into a folder and remove them from the camera. Opening, listing and reading
 * go through RunServingEvents, and the reading reports to a progress window that can stop it.
 */
#include "shell/camera_sequence.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <atomic>
#include <memory>

#include "dialogs/background_count.h"
#include "dialogs/dialog_services.h"
#include "dialogs/serve_events.h"
#include "platform/camera_catalogue.h"
#include "platform/camera_mirror.h"
#include "platform/camera_read_in.h"
#include "platform/termination_signal.h"
#include "shell/transfer_sequence.h"

namespace lumidrop {
namespace {

// Adapts one camera to the interface of the transfer sequence. The constructor reports nothing
// itself: ShowOpenError must be asked before the listing is relied on.
class CameraWindowReadIn final : public ReadInSource {
 public:
  CameraWindowReadIn(const AppSettings& app, const DetectedCamera& found) : found_(found) {
    rules_.exts = app.Exts;
    rules_.minFileSize = app.MinFileSize;
    // The lambda fills members that ShowOpenError reads right after construction, so the work has
    // to be finished when this call returns.
    RunServingEvents([&] {
      error_ = camera_.Open(found.port, found.model);
      // Kept apart from error_, which the listing may set next, so that ShowOpenError can tell a
      // failed connection from a failed listing.
      opened_ = !error_;
      if (opened_)
        error_ = camera_.List(app.Exts, IsOn(app.OnlyDCF));  // unsafe names are not taken
    });
  }

  // The error box for a camera that could not be opened or listed; false when there was none.
  bool ShowOpenError() const {
    if (!error_)
      return false;
    QString text;
    // Tested before opened_, so a busy camera gets this text whichever step reported it.
    if (IsCameraBusy(error_))
      text = QCoreApplication::translate("Camera", "カメラ「%1」は他のプログラムが使っています.")
                 .arg(Model());
    else if (!opened_)
      text = QCoreApplication::translate("Camera", "カメラ「%1」に接続できません.\n(%2)")
                 .arg(Model(), QString::fromStdString(error_.message()));
    else
      text =
          QCoreApplication::translate("Camera", "カメラ「%1」のファイルの一覧を読めません.\n(%2)")
              .arg(Model(), QString::fromStdString(error_.message()));
    ShowErrorBox(nullptr, text);
    return true;
  }

  int Count() const override { return camera_.Count(); }

  std::string ReadIn() override {
    QProgressDialog window(
        QCoreApplication::translate("Camera", "カメラ「%1」から画像ファイルを読み込んでいます...")
            .arg(Model()),
        QCoreApplication::translate("Camera", "キャンセル"), 0, 1000);
    window.setWindowTitle(QCoreApplication::translate("Camera", "カメラからの読み込み"));
    window.setWindowModality(Qt::ApplicationModal);
    // Without these two settings the dialog would reset and hide itself on reaching 1000; it is to
    // stay until the read has returned.
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(0);
    // Atomic because the dialog's signals set it while the read's callback, which may run on
    // another thread, polls it.
    std::atomic<bool> stop{false};
    QObject::connect(&window, &QProgressDialog::canceled, [&stop] { stop.store(true); });
    QObject::connect(&window, &QDialog::finished, [&stop] { stop.store(true); });
    window.show();
    CameraReadIn::Result read;
    RunServingEvents([&] {
      read = camera_.ReadIn([&](std::uint64_t done, std::uint64_t total) {
        // Progress in thousandths: 512 of 2048 bytes gives 250. A total of 0 counts as finished,
        // which avoids a division by zero.
        const int permille = total ? static_cast<int>(done * 1000 / total) : 1000;
        // Widgets may only be touched on their own thread, so the update is queued there. With
        // window as the context, updates still pending when it is destroyed are dropped.
        QMetaObject::invokeMethod(
            &window, [&window, permille] { window.setValue(permille); }, Qt::QueuedConnection);
        return !stop.load() && !TerminationRequested();
      });
    });
    window.hide();
    using Outcome = CameraReadIn::Result::Outcome;
    // An empty return means there is no folder to transfer from. Stopping is silent because the
    // user or a termination request asked for it; the other failures show a box first.
    switch (read.outcome) {
      case Outcome::kFolderNotMade:
        ShowErrorBox(nullptr,
                     QCoreApplication::translate(
                         "Camera", "カメラのファイルを置く一時フォルダを作れません.\n%1\n(%2)")
                         .arg(QString::fromStdString(read.parent),
                              QString::fromStdString(read.error.message())));
        return {};
      case Outcome::kStopped:
        return {};
      case Outcome::kNoSpace:
        ShowErrorBox(nullptr, QCoreApplication::translate(
                                  "Camera", "カメラのファイルを一時的に置く空きが足りません.\n%1")
                                  .arg(QString::fromStdString(read.parent)));
        return {};
      case Outcome::kPartly:
        // A program that is being ended skips the box, which would wait for an answer.
        if (TerminationRequested())
          return {};
        ShowErrorBox(nullptr, QCoreApplication::translate(
                                  "Camera",
                                  "カメラ「%1」のファイルのうち %2 件を読み込めませんでした.\n"
                                  "読み込めたファイルだけを転送し, 読み込めなかったファイル"
                                  "と同じ撮影のファイルはカメラに残します.")
                                  .arg(Model())
                                  .arg(camera_.Count() - read.copied));
        break;
      case Outcome::kRead:
        break;
    }
    // Asked again because the request may have come while the box above was open, or after a
    // complete read.
    if (TerminationRequested())
      return {};
    // A partial read may have copied nothing, and then there is no folder worth walking.
    return read.copied > 0 ? camera_.Folder() : std::string();
  }

  std::optional<ChooserSource> Chooser() override {
    ChooserSource source;
    source.shownName = found_.model + " (" + found_.port + ")";
    source.card = CameraCard(found_.port);
    // Holds its own copies of the file list and rules, whereas the tile function below captures
    // this and needs the object alive as long as the chooser may call it.
    source.list = [files = camera_.Taken(), rules = rules_] { return CameraShots(files, rules); };
    // The chooser's one tile thread is the only one that speaks to the camera while it is open.
    source.tile = [this](const CatalogueShot& shot, int edge) {
      return CameraShotTile(camera_, shot, edge);
    };
    return source;
  }

  void KeepOnly(const ChosenFiles& chosen) override { camera_.KeepOnly(ChosenCameraFiles(chosen)); }

  bool ReadCompletely() const override { return camera_.ReadCompletely(); }
  bool Remove(const std::string& path) override { return camera_.Remove(path); }
  std::string Shown(const std::string& text) const override { return camera_.Shown(text); }

 private:
  QString Model() const { return QString::fromStdString(found_.model); }

  DetectedCamera found_;
  CatalogueRules rules_;
  CameraReadIn camera_;
  std::error_code error_;
  bool opened_ = false;
};

}  // namespace

bool RunCameraSequence(const AppSettings& app, SettingsStore& store, const std::string& caption,
                       const DetectedCamera& camera, std::optional<ConfirmMode> mode,
                       const std::string& headline, DesktopNotifier* notifier) {
  // Lives on this stack frame, so the pointer passed on below is valid only until
  // RunTransferSequence returns.
  CameraWindowReadIn readIn(app, camera);
  // Comes before the count, so that false is left to mean a camera that was listed and holds no
  // target file; after an error box the result is true.
  if (readIn.ShowOpenError())
    return true;
  if (readIn.Count() == 0)
    return false;
  return RunTransferSequence(app, store, caption, {}, mode, headline, &readIn, notifier);
}

}  // namespace lumidrop
