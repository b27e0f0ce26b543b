#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

#include "platform/single_instance.h"

class QMenu;

namespace lumidrop {

class CTransferApp;

// The hidden main window of the resident program: it holds the single-instance lock, the tray
// icon with its menu, and the two timers (1: the icon every second, 0: the drive poll).
class CMainFrame : public QObject {
  Q_OBJECT

 public:
  explicit CMainFrame(CTransferApp& app);
  ~CMainFrame() override;

  // Takes the single-instance lock and puts up the icon; false when another instance runs.
  bool Create();

  // Brings the icon and its tip in line with WatchDrive.
  void UpdateTrayIcon();
  void RemoveTrayIcon();
  // Shows the menu at the cursor when the shell is idle; saves the settings when it closes and
  // then carries out the chosen command.
  void ShowTrayMenu();
  // The menu with the check marks of the settings as they are now.
  std::unique_ptr<QMenu> BuildTrayMenu() const;

  void StartWatchTimer(int milliseconds);
  void StopWatchTimer();
  bool WatchTimerRunning() const { return watchTimer_.isActive(); }

  QSystemTrayIcon& TrayIcon() { return tray_; }
  int ShownWatchState() const { return shownWatchState_; }

 private:
  CTransferApp& app_;
  SingleInstanceLock lock_;
  QSystemTrayIcon tray_;
  QTimer iconTimer_;
  QTimer watchTimer_;
  int shownWatchState_ = 0;
  bool iconAdded_ = false;
};

}  // namespace lumidrop
