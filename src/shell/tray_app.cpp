#include "shell/tray_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "dialogs/choose_files_window.h"
#include "dialogs/confirm_dialogs.h"
#include "dialogs/database_editor_dialog.h"
#include "dialogs/dialog_services.h"
#include "dialogs/settings_sheet.h"
#include "dialogs/splash_window.h"
#include "dialogs/transfer_progress_dialog.h"
#include "dialogs/verify_dialog.h"
#include "metadata/maker_camera_db.h"
#include "platform/desktop_services.h"
#include "platform/termination_signal.h"
#include "settings/settings_io.h"
#include "shell/camera_sequence.h"
#include "shell/drive_watcher.h"
#include "shell/transfer_sequence.h"
#include "shell/tray_commands.h"
#include "shell/tray_frame.h"

namespace lumidrop {

TrayApp::TrayApp(SettingsStore& store, MediaSource& media)
    : store_(store), media_(media), frame_(std::make_unique<TrayFrame>(Settings, State)) {
  connect(this, &TrayApp::stateChanged, frame_.get(), &TrayFrame::UpdateTrayIcon);
  connect(this, &TrayApp::settingsChanged, frame_.get(), &TrayFrame::UpdateTrayIcon);
  connect(frame_.get(), &TrayFrame::menuClosed, this, &TrayApp::CommitSettings);
  connect(frame_.get(), &TrayFrame::commandChosen, this, &TrayApp::RunCommand);
  connect(frame_.get(), &TrayFrame::drivePollDue, this, &TrayApp::CheckDrives);
  ChooseImportFolder = [] {
    return BrowseForFolderPath(
        nullptr, QCoreApplication::translate("Tray", "取り込み元のフォルダを選択してください."),
        {});
  };
}

TrayApp::~TrayApp() = default;

namespace {
// Counts a command or poll in hand, so that termination waits until it has returned.
class BusyScope {
 public:
  explicit BusyScope(int& busy) : busy_(busy) { ++busy_; }
  ~BusyScope() { --busy_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& busy_;
};
}  // namespace

void TrayApp::BeginTermination() {
  if (terminationTimer_.isActive())
    return;
  connect(&terminationTimer_, &QTimer::timeout, this, &TrayApp::CloseForTermination,
          Qt::UniqueConnection);
  terminationTimer_.start(50);
  CloseForTermination();
}

void TrayApp::CloseForTermination() {
  // A run stops after the file in hand, before any question that is open is answered.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* progress = qobject_cast<TransferProgressDialog*>(window))
      progress->RequestCancel();
    // A chooser the desktop draws itself (a platform theme's) is no modal widget of Qt's: it
    // is closed through its own object.
    if (auto* chooser = qobject_cast<QFileDialog*>(window))
      chooser->reject();
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) {
    if (busy_ == 0) {
      terminationTimer_.stop();
      // exit(), not quit(): quit() first asks every window to close, and the command window
      // declines (closing it only minimises it).
      QCoreApplication::exit(0);
    }
    return;
  }
  // The progress window cancels as its button does and waits for the file in hand; what the
  // run asks meanwhile is answered below.
  if (auto* progress = qobject_cast<TransferProgressDialog*>(modal)) {
    // Posted, not called: the cancel waits for the file in hand in a loop of its own, and this
    // timer must go on answering the questions the run may still ask meanwhile (a timer does
    // not fire again while its own slot runs).
    QTimer::singleShot(0, progress, &TransferProgressDialog::reject);
    return;
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->done(QDialog::Rejected);
  else
    modal->close();
}

bool TrayApp::Start() {
  if (!frame_->Create())
    return false;
  // Asked by a second start (a file manager's "Open with"): once the shell is free.
  connect(&frame_->Lock(), &SingleInstanceLock::chooseRequested, this,
          [this](const QString& folder) {
            QTimer::singleShot(0, this, [this, folder] {
              const BusyScope busy(busy_);
              ChooseAndImport(folder);
              emit stateChanged();
            });
          });
  TakeDriveSnapshot(State, media_);
  LoadSettings(store_, Settings);
  if (const std::string notice = BrokenSettingsNotice(store_); !notice.empty())
    ShowErrorBox(nullptr, QString::fromStdString(notice));
  if (IsOn(Settings.ShowSplash)) {
    SplashWindow splash;
    splash.exec();
  }
  State.DriveCheckBusy = false;
  State.WatchIntervalSeconds = 2;
  State.WatchTimerSet = false;
  if (IsOn(Settings.WatchDrive)) {
    frame_->StartWatchTimer(2000);
    State.WatchTimerSet = frame_->WatchTimerRunning();
  }
  SetStartFolder(QDir::currentPath().toStdString());
  State.Ready = true;
  frame_->UpdateTrayIcon();  // the icon, or without a tray host the command window
  return true;
}

void TrayApp::CheckDrives() {
  if (TerminationRequested())
    return;
  const BusyScope busy(busy_);
  bool offered = false;
  lumidrop::CheckDrives(
      State, Settings, media_,
      [this, &offered](const std::string& sourceDir, const std::string& volumeName) {
        offered = true;
        emit stateChanged();  // busy now
        RunTransferSequence(Settings, store_, DetectedCardCaption(), sourceDir,
                            ConfirmModeOf(Settings.ShowConfirm), DetectedCardHeadline(volumeName),
                            nullptr, &notifier_);
      },
      [this, &offered](const DetectedCamera& camera) {
        offered = true;
        emit stateChanged();
        RunCameraSequence(Settings, store_, DetectedCardCaption(), camera,
                          ConfirmModeOf(Settings.ShowConfirm), DetectedCardHeadline(camera.model),
                          &notifier_);
      });
  if (offered)
    emit stateChanged();  // free again, and the settings the dialog may have changed
}

void TrayApp::SetReady(bool ready) {
  State.Ready = ready;
  emit stateChanged();
}

void TrayApp::Toggle(int& field) {
  field = (field + 1) % 2;
  CommitSettings();
}

void TrayApp::CommitSettings() {
  SaveSettings(store_, Settings);
  emit settingsChanged();
}

void TrayApp::RestartWatchTimer() {
  if (State.WatchTimerSet) {
    frame_->StopWatchTimer();
    State.WatchTimerSet = false;
  }
  if (IsOn(Settings.WatchDrive)) {
    frame_->StartWatchTimer(State.WatchIntervalSeconds * 1000);
    State.WatchTimerSet = frame_->WatchTimerRunning();
  }
}

void TrayApp::RunCommand(int command) {
  if (TerminationRequested())
    return;
  const BusyScope busy(busy_);
  // Whatever the command changed is announced once it is done.
  struct Announce {
    TrayApp& app;
    ~Announce() { emit app.stateChanged(); }
  } announce{*this};
  switch (command) {
    case kCmdAbout:
    case kCmdSettings:
      if (!State.Ready)
        return;
      SetReady(false);
      OpenSettingsSheet(command == kCmdAbout ? SettingsSheet::kAbout : SettingsSheet::kFolders);
      SetReady(true);
      return;
    case kCmdWatchDrive:
      Settings.WatchDrive = (Settings.WatchDrive + 1) % 2;
      if (IsOn(Settings.WatchDrive)) {
        frame_->StartWatchTimer(State.WatchIntervalSeconds * 1000);
        State.WatchTimerSet = frame_->WatchTimerRunning();
      } else {
        frame_->StopWatchTimer();
        State.WatchTimerSet = false;
      }
      CommitSettings();
      return;
    case kCmdChangeFilename:
      return Toggle(Settings.ChangeFilename);
    case kCmdDirTransfer:
      return Toggle(Settings.DirTransfer);
    case kCmdOnlyDcf:
      return Toggle(Settings.OnlyDCF);
    case kCmdShowResult:
      return Toggle(Settings.ShowResult);
    case kCmdAutoRotate:
      return Toggle(Settings.AutoRotate);
    case kCmdConfirmNone:
    case kCmdConfirmSimple:
    case kCmdConfirmExtended:
      Settings.ShowConfirm = command - kCmdConfirmNone;
      CommitSettings();
      return;
    case kCmdImport:
      return ImportFromFolder();
    case kCmdChooseAndImport:
      return ChooseAndImport();
    case kCmdVerifyImports:
      return VerifyImports();
    case kCmdEditDatabase:
      EditDatabase();
      return;
    case kCmdManual:
      ShowManual();
      return;
    case kCmdExit:
      // Unsaved edits in the database editor are asked about first (保存 / 破棄 / キャンセル);
      // any other window goes with the program.
      if (databaseEditor_ && databaseEditor_->isVisible() && !databaseEditor_->close())
        return;
      QCoreApplication::exit(0);
      return;
    default:
      return;
  }
}

void TrayApp::EditDatabase() {
  // One editor window at a time: choosing the command again brings it forward.
  if (!databaseEditor_) {
    databaseEditor_ = new DatabaseEditorDialog(MakerCameraDbPath());
    databaseEditor_->setAttribute(Qt::WA_DeleteOnClose);
    databaseEditor_->Load();
  }
  databaseEditor_->show();
  databaseEditor_->raise();
  databaseEditor_->activateWindow();
}

void TrayApp::OpenSettingsSheet(int firstPage) {
  SettingsSheet sheet(QCoreApplication::translate("Tray", "Lumidropの設定"), firstPage);
  sheet.Settings = Settings;
  if (sheet.RunSheet() != 1)
    return;
  Settings = sheet.Settings;
  ApplyTextDefaults(store_, Settings.SaveDir, Settings.DirFormat, Settings.FilenameFormat,
                    Settings.Exts);
  CommitSettings();
  RestartWatchTimer();
}

void TrayApp::VerifyImports() {
  if (!State.Ready)
    return;
  SetReady(false);
  VerifyDialog dialog(Settings.SaveDir);
  dialog.exec();
  SetReady(true);
}

void TrayApp::ImportFromFolder() {
  if (!State.Ready)
    return;
  SetReady(false);
  const QString folder = ChooseImportFolder();
  if (!folder.isEmpty()) {
    const int fileDelete = Settings.FileDelete;
    Settings.FileDelete = 1;  // an import always offers to ask before deleting
    const bool found =
        RunTransferSequence(Settings, store_, ImportCaption(), folder.toStdString(),
                            ConfirmMode::kExtended, ImportHeadline(), nullptr, &notifier_);
    Settings.FileDelete = fileDelete;
    if (!found && !TerminationRequested()) {
      QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(ImportCaption()),
                      QCoreApplication::translate(
                          "Tray", "指定されたフォルダには転送対象のファイルが存在しませんでした."),
                      QMessageBox::Ok);
      box.exec();
    }
  }
  SetReady(true);
}

void TrayApp::ChooseAndImport(const QString& given) {
  if (!State.Ready || TerminationRequested())
    return;
  SetReady(false);
  const QString folder = given.isEmpty() ? ChooseImportFolder() : given;
  if (!folder.isEmpty()) {
    CatalogueRules rules;
    rules.exts = Settings.Exts;
    rules.minFileSize = Settings.MinFileSize;
    rules.saveDir = Settings.SaveDir;
    ChooseFilesWindow chooser(folder.toStdString(), rules);
    if (chooser.exec() == QDialog::Accepted && !TerminationRequested())
      RunTransferSequence(Settings, store_, ImportCaption(), folder.toStdString(),
                          ConfirmMode::kNone, ImportHeadline(), nullptr, &notifier_,
                          chooser.Chosen());
  }
  SetReady(true);
}

}  // namespace lumidrop
