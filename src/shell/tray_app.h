#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialogs/database_editor_dialog.h"
#include "platform/desktop_notifier.h"
#include "platform/removable_media.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "settings/shell_state.h"

namespace lumidrop {

class TrayFrame;

// The resident program: its settings, the shell's state, start-up, the drive poll and the
// commands of the tray menu.
class TrayApp : public QObject {
  Q_OBJECT

 public:
  TrayApp(SettingsStore& store, MediaSource& media);
  ~TrayApp() override;

  // Start-up: single instance, drive snapshot, settings, splash, watching, start folder.
  // False when another instance runs (nothing was shown).
  bool Start();

  // One drive poll (the watch timer's tick).
  void CheckDrives();
  // Carries out a command of the tray menu.
  void RunCommand(int command);
  void OpenSettingsSheet(int firstPage);
  void ImportFromFolder();
  // Lets the user choose a folder's shots in the chooser and imports those ("ファイルを選んで
  // 取り込み...", lumidrop --choose); an empty folder is asked for first.
  void ChooseAndImport(const QString& folder = {});
  // Checks the files the imports wrote into the save folder against their certificates.
  void VerifyImports();
  // Opens the maker and camera database in Lumidrop's own editor window.
  void EditDatabase();
  DatabaseEditorDialog* DatabaseEditor() { return databaseEditor_; }

  // A termination signal came: a run is cancelled as キャンセル does, every other window is
  // answered with cancel or No, nothing new is started, and the event loop ends once the
  // command in hand has returned.
  void BeginTermination();

  AppSettings Settings;
  ShellState State;
  TrayFrame& Frame() { return *frame_; }
  SettingsStore& Store() { return store_; }

  // The folder chooser of the import command (tests answer it themselves).
  std::function<QString()> ChooseImportFolder;

 signals:
  // The settings or whether the shell is free have changed: the icon, its menu and the command
  // window follow.
  void stateChanged();
  // The settings were stored anew (a command or the settings sheet changed them).
  void settingsChanged();

 private:
  void SetReady(bool ready);
  void Toggle(int& field);
  // Stores the settings as they are now and announces them (settingsChanged): the one place
  // the resident program saves its settings.
  void CommitSettings();
  void RestartWatchTimer();

  void CloseForTermination();

  SettingsStore& store_;
  MediaSource& media_;
  std::unique_ptr<TrayFrame> frame_;
  QTimer terminationTimer_;
  QPointer<DatabaseEditorDialog> databaseEditor_;
  DesktopNotifier notifier_;
  int busy_ = 0;  // commands and polls in hand
};

}  // namespace lumidrop
