#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/single_instance.h"
#include "settings/app_settings.h"
#include "settings/shell_state.h"

class QMenu;

namespace lumidrop {

class TrayHostWatch;
class TrayActions;

class CommandWindow;

// The hidden main window of the resident program: it holds the single-instance lock, the tray
// icon with its menu, and the drive poll's timer. It shows the settings and the shell's state
// it is given, and tells of a command chosen and a poll due by its signals; the icon, its menu
// and the command window follow the state when UpdateTrayIcon is called (the application calls
// it on every change) and the tray host as its watch announces it: nothing is polled while the
// program idles.
class TrayFrame : public QObject {
  Q_OBJECT

 public:
  TrayFrame(const AppSettings& settings, const ShellState& state);
  ~TrayFrame() override;

  // Takes the single-instance lock and puts up the icon; false when another instance runs
  // (it was asked to come to the front) or no private runtime folder could be had.
  bool Create();
  SingleInstanceLock::Outcome LockOutcome() const { return lockOutcome_; }
  // The single-instance lock: a folder to choose from is handed to a running instance through
  // it, and a running instance hears of one there (chooseRequested).
  SingleInstanceLock& Lock() { return lock_; }

  // Brings the icon and its tip in line with WatchDrive; without a tray host the command window
  // stands in for the icon, and hides again when a host appears.
  void UpdateTrayIcon();
  // Carries out a command as the menu does while the shell is free: the menu's close is
  // announced (the settings are stored then), then the command.
  void RunMenuCommand(int command);
  // A second start asked for this instance: the command window comes to the front.
  void BringToFront(const QString& activationToken = {});
  // Whether the desktop shows tray icons now (tests stand in for the desktop).
  std::function<bool()> TrayAvailable;
  // Started at login: the command window first shows minimised.
  void SetStartMinimised(bool minimised) { startMinimised_ = minimised; }
  CommandWindow* Window() { return window_.get(); }
  void RemoveTrayIcon();
  // Shows the menu at the cursor when the shell is idle; announces its close (the settings are
  // stored then) and then the chosen command.
  void ShowTrayMenu();
  // The menu with the check marks of the settings as they are now.
  std::unique_ptr<QMenu> BuildTrayMenu() const;
  void FillTrayMenu(QMenu& into) const;
  // The shared actions of the commands, as the menus and the command window show them.
  const TrayActions& Actions() const { return *actions_; }
  // Brings the shared actions in line with what they show (the settings they check, whether the
  // shell is free): the icon's menu is complete before any host asks for it, and never rebuilt
  // under a host that holds its items.
  void RefreshContextMenu();
  // The menu attached to the icon (exported to StatusNotifierItem hosts).
  QMenu* ContextMenu() { return contextMenu_.get(); }

  void StartWatchTimer(int milliseconds);
  void StopWatchTimer();
  bool WatchTimerRunning() const { return watchTimer_.isActive(); }

  QSystemTrayIcon& TrayIcon() { return tray_; }

 signals:
  // A menu closed (or the command window carried out a command, as a menu does): the
  // application stores every setting.
  void menuClosed();
  // The user chose a command (in a menu or the command window).
  void commandChosen(int command);
  // The drive poll's interval has passed.
  void drivePollDue();

 private:
  void ShowCommandWindow();
  // A command chosen in a menu or the window: carried out once the menu has closed.
  void OnCommandTriggered(int command);

  const AppSettings& settings_;
  const ShellState& state_;
  std::unique_ptr<TrayHostWatch> trayHost_;
  SingleInstanceLock lock_;
  SingleInstanceLock::Outcome lockOutcome_ = SingleInstanceLock::Outcome::kFirst;
  std::unique_ptr<CommandWindow> window_;
  bool windowInUse_ = false;  // shown because there is no tray host
  bool startMinimised_ = false;
  std::unique_ptr<TrayActions> actions_;  // before the menus that show them
  std::unique_ptr<QMenu> contextMenu_;    // before tray_: the icon lets go of it first
  QElapsedTimer contextMenuOpened_;
  bool cursorMenuOpen_ = false;  // the menu at the cursor is open: it carries out its own choice
  int cursorChoice_ = 0;
  QSystemTrayIcon tray_;
  QTimer watchTimer_;
  int shownWatchState_ = 0;
  int iconState_ = -1;  // the watch state the icon and tooltip show; -1 before the first
  bool iconAdded_ = false;
};

}  // namespace lumidrop
