/*
 * Builds one action for each tray command, keyed by its command number, and lends those same
 * objects to the menus that are filled from here. Settings flow in through Sync, which sets check
 * marks and the enabled state; a choice by the user flows out as commandTriggered with the number.
 * No setting is changed here, so a mark agrees with its setting for certain only after the next
 * Sync.
 */
#include "shell/tray_actions.h"

#include <QActionGroup>
#include <QApplication>
#include <QStyle>

namespace lumidrop {

TrayActions::TrayActions()
    : confirmMenu_(
          std::make_unique<QMenu>(tr("デジタルカメラ（リムーバブルディスク）検出ウインドウ"))) {
  Add(kCmdAbout, tr("Lumidropについて"), false);
  Add(kCmdEditDatabase, tr("メーカー・カメラ機種情報データベースの編集"), false);
  Add(kCmdImport, tr("任意フォルダからの取り込み"), false);
  Add(kCmdChooseAndImport, tr("ファイルを選んで取り込み..."), false);
  Add(kCmdVerifyImports, tr("取り込んだファイルの検査"), false);
  // An action group is exclusive by default, so checking one of the three modes unchecks the other
  // two.
  auto* modes = new QActionGroup(this);
  for (const auto& [command, text] :
       {std::pair{kCmdConfirmNone, tr("表示しない")}, std::pair{kCmdConfirmSimple, tr("表示する")},
        std::pair{kCmdConfirmExtended, tr("拡張ウインドウを表示する")}}) {
    QAction* mode = Add(command, text, true);
    modes->addAction(mode);
    confirmMenu_->addAction(mode);
  }
  Add(kCmdShowResult, tr("転送結果ウインドウを表示する"), true);
  Add(kCmdWatchDrive, tr("デジタルカメラ（リムーバブルドライブ）の接続を監視する"), true);
  Add(kCmdOnlyDcf, tr("検出・転送はDCFメディアのみとする"), true);
  Add(kCmdDirTransfer, tr("フォルダの振り分けを行なう"), true);
  Add(kCmdChangeFilename, tr("ファイル名を変更する"), true);
  Add(kCmdAutoRotate, tr("画像の自動回転（JPEGのみ）"), true);
  Add(kCmdSettings, tr("Lumidropの設定"), false);
  Add(kCmdManual, tr("マニュアルを表示する"), false);
  Add(kCmdExit, tr("終了"), false);
  // The desktop's icons for the commands that open something (Qt's own where its theme lacks
  // one); the settings' switches show their check marks instead.
  const auto icon = [](const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name),
                            QApplication::style()->standardIcon(fallback));
  };
  // Of() throws for a command that has not been added, so the icons are set only after all the Add
  // calls.
  Of(kCmdAbout)->setIcon(icon("help-about", QStyle::SP_MessageBoxInformation));
  Of(kCmdEditDatabase)->setIcon(icon("accessories-text-editor", QStyle::SP_FileDialogDetailedView));
  Of(kCmdImport)->setIcon(icon("document-import", QStyle::SP_DirOpenIcon));
  Of(kCmdChooseAndImport)->setIcon(icon("view-preview", QStyle::SP_FileDialogListView));
  Of(kCmdVerifyImports)->setIcon(icon("edit-find", QStyle::SP_FileDialogContentsView));
  Of(kCmdSettings)->setIcon(icon("preferences-system", QStyle::SP_ComputerIcon));
  Of(kCmdManual)->setIcon(icon("help-contents", QStyle::SP_DialogHelpButton));
  Of(kCmdExit)->setIcon(icon("application-exit", QStyle::SP_DialogCloseButton));
}

TrayActions::~TrayActions() = default;

QAction* TrayActions::Add(TrayCommand command, const QString& text, bool checkable) {
  auto* action = new QAction(text, this);
  action->setData(command);
  action->setCheckable(checkable);
  // Qt emits triggered when the user picks an action, not when setChecked is called, so Sync can
  // move the marks without sending commands. Picking the mode that is already checked still sends
  // its command.
  connect(action, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
  actions_[command] = action;
  return action;
}

QAction* TrayActions::Of(TrayCommand command) const {
  // at() is used because operator[] would insert a null action for an unknown command and cannot
  // be called in a const method.
  return actions_.at(command);
}

void TrayActions::FillMenu(QMenu& menu) const {
  menu.addAction(Of(kCmdAbout));
  menu.addSeparator();
  menu.addAction(Of(kCmdEditDatabase));
  menu.addSeparator();
  menu.addAction(Of(kCmdImport));
  menu.addAction(Of(kCmdChooseAndImport));
  menu.addAction(Of(kCmdVerifyImports));
  menu.addSeparator();
  // Neither addMenu nor addAction takes ownership, so the submenu and the actions stay with this
  // object and more than one menu can be filled with them.
  menu.addMenu(confirmMenu_.get());
  menu.addAction(Of(kCmdShowResult));
  menu.addSeparator();
  for (TrayCommand command :
       {kCmdWatchDrive, kCmdOnlyDcf, kCmdDirTransfer, kCmdChangeFilename, kCmdAutoRotate})
    menu.addAction(Of(command));
  menu.addSeparator();
  menu.addAction(Of(kCmdSettings));
  menu.addSeparator();
  menu.addAction(Of(kCmdManual));
  menu.addSeparator();
  menu.addAction(Of(kCmdExit));
}

void TrayActions::Sync(const AppSettings& s, bool ready) {
  // Holds an entry for each command added as checkable; a new one needs its line here too, or its
  // mark would follow clicks and not the setting. The three confirmation entries compare one
  // value, so at most one of them is true.
  const std::map<int, bool> checked = {
      {kCmdConfirmNone, ConfirmModeOf(s.ShowConfirm) == ConfirmMode::kNone},
      {kCmdConfirmSimple, ConfirmModeOf(s.ShowConfirm) == ConfirmMode::kSimple},
      {kCmdConfirmExtended, ConfirmModeOf(s.ShowConfirm) == ConfirmMode::kExtended},
      {kCmdShowResult, IsOn(s.ShowResult)},
      {kCmdWatchDrive, IsOn(s.WatchDrive)},
      {kCmdOnlyDcf, IsOn(s.OnlyDCF)},
      {kCmdDirTransfer, IsOn(s.DirTransfer)},
      {kCmdChangeFilename, IsOn(s.ChangeFilename)},
      {kCmdAutoRotate, IsOn(s.AutoRotate)}};
  for (const auto& [command, action] : actions_) {
    // Set only where they change: a host is sent every change over D-Bus.
    if (const auto mark = checked.find(command);
        mark != checked.end() && action->isChecked() != mark->second)
      action->setChecked(mark->second);
    // This applies to commands without a check mark as well, so kCmdExit is also disabled while
    // ready is false.
    if (action->isEnabled() != ready)
      action->setEnabled(ready);
  }
  // The entry that opens the submenu is the menu's own action and is not in actions_, so the loop
  // above does not reach it.
  if (confirmMenu_->menuAction()->isEnabled() != ready)
    confirmMenu_->menuAction()->setEnabled(ready);
}

}  // namespace lumidrop
