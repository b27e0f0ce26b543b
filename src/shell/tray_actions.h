#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <map>
#include <memory>

#include "settings/app_settings.h"
#include "shell/tray_commands.h"

namespace lumidrop {

// Every command of the tray menu as one QAction (its text, check mark and enabled state), made
// once and shared: the tray icon's menu (exported to StatusNotifierItem hosts), the menu at the
// cursor and the command window show the same actions, so nothing is rebuilt when they change.
class TrayActions : public QObject {
  Q_OBJECT

 public:
  TrayActions();
  ~TrayActions() override;

  QAction* Of(TrayCommand command) const;
  // The submenu of the confirmation windows (its title names the group).
  const QMenu& ConfirmMenu() const { return *confirmMenu_; }
  // Adds the actions to a menu in the menu's order (with the submenu of confirmation windows).
  void FillMenu(QMenu& menu) const;
  // The check marks as the settings are; every command enabled only while the shell is free.
  void Sync(const AppSettings& settings, bool ready);

 signals:
  // One of the actions was chosen (in any menu or window).
  void commandTriggered(int command);

 private:
  QAction* Add(TrayCommand command, const QString& text, bool checkable);

  std::map<int, QAction*> actions_;
  std::unique_ptr<QMenu> confirmMenu_;
};

}  // namespace lumidrop
