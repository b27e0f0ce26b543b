#include "shell/tray_frame.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <utility>

#include "dialogs/artwork.h"
#include "settings/settings_io.h"
#include "shell/command_window.h"
#include "shell/tray_app.h"
#include "shell/tray_commands.h"
#include "shell/tray_host_watch.h"

namespace lumidrop {
namespace {

// Swallows the clicks that reach a menu within a double-click's time of its opening: the
// second click of a double click on the icon lands on the menu's first item, where it would
// pick a command the user never chose.
class DoubleClickGuard : public QObject {
 public:
  // opened: when the menu last opened; by default, now.
  explicit DoubleClickGuard(QObject* menu, const QElapsedTimer* opened = nullptr)
      : QObject(menu), opened_(opened ? opened : &own_) {
    own_.start();
    menu->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool click = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    return click && opened_->isValid() && opened_->elapsed() < QApplication::doubleClickInterval();
  }

 private:
  QElapsedTimer own_;
  const QElapsedTimer* opened_;
};

}  // namespace

TrayFrame::TrayFrame(TrayApp& app)
    : TrayAvailable([this] { return trayHost_->Available(); }),
      app_(app),
      trayHost_(std::make_unique<TrayHostWatch>()) {
  connect(&app_, &TrayApp::stateChanged, this, &TrayFrame::UpdateTrayIcon);
  connect(trayHost_.get(), &TrayHostWatch::changed, this, &TrayFrame::UpdateTrayIcon);
  connect(&watchTimer_, &QTimer::timeout, &app_, &TrayApp::CheckDrives);
  // The menu is attached to the icon, so that a StatusNotifierItem host (KDE Plasma,
  // xfce4-panel, GNOME's AppIndicator extension) shows Lumidrop's own menu, exported with the
  // item, and an XEmbed tray shows it on right-click. It is filled anew each time it opens, and
  // while the shell is busy (a transfer, the settings) its commands wait. A left click opens
  // the same menu. It is filled when what it shows changes, not when it opens: a host may read
  // it without announcing that it opens it (xfce4-panel asks for the layout alone).
  contextMenu_ = std::make_unique<QMenu>();
  RefreshContextMenu();
  connect(contextMenu_.get(), &QMenu::aboutToShow, this, [this] {
    RefreshContextMenu();
    contextMenuOpened_.start();
  });
  connect(contextMenu_.get(), &QMenu::triggered, this, [this](QAction* action) {
    const int command = action->data().toInt();
    // Carried out once the menu has closed, as from the menu at the cursor.
    QTimer::singleShot(0, this, [this, command] {
      if (command != 0)
        RunMenuCommand(command);
    });
  });
  new DoubleClickGuard(contextMenu_.get(), &contextMenuOpened_);
  tray_.setContextMenu(contextMenu_.get());
  connect(&tray_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
              ShowTrayMenu();
          });
}

TrayFrame::~TrayFrame() {
  watchTimer_.stop();
  RemoveTrayIcon();
  window_.reset();
  lock_.Release();
}

bool TrayFrame::Create() {
  lockOutcome_ = lock_.Acquire();
  if (lockOutcome_ != SingleInstanceLock::Outcome::kFirst)
    return false;
  connect(&lock_, &SingleInstanceLock::activationRequested, this, &TrayFrame::BringToFront);
  shownWatchState_ = 0;
  UpdateTrayIcon();
  return true;
}

void TrayFrame::UpdateTrayIcon() {
  if (shownWatchState_ != app_.Settings.WatchDrive) {
    shownWatchState_ = app_.Settings.WatchDrive;
    RemoveTrayIcon();
  }
  const bool watching = shownWatchState_ == 1;
  // Set only when they change: a StatusNotifierItem host is sent every setting over D-Bus.
  if (iconState_ != shownWatchState_) {
    iconState_ = shownWatchState_;
    tray_.setIcon(lumidrop::TrayIcon(watching));
    tray_.setToolTip(watching ? QStringLiteral("Lumidrop デジタルカメラ接続監視 ON")
                              : QStringLiteral("Lumidrop デジタルカメラ接続監視 OFF"));
  }
  if (!iconAdded_ || !tray_.isVisible()) {
    tray_.show();
    iconAdded_ = true;
  }
  RefreshContextMenu();
  const bool trayHost = TrayAvailable();
  if (trayHost && windowInUse_) {
    // A host appeared: the icon takes over.
    windowInUse_ = false;
    window_->hide();
  } else if (!trayHost && !windowInUse_ && app_.State.Ready == 1) {
    // No host (none at start, or it went away): the window stands in, once start-up is done.
    windowInUse_ = true;
    ShowCommandWindow();
  }
  if (window_)
    window_->Refresh(watching, app_.State.Ready == 1);
}

void TrayFrame::ShowCommandWindow() {
  if (!window_) {
    window_ = std::make_unique<CommandWindow>([this] { return BuildTrayMenu(); },
                                              [this](int command) { RunMenuCommand(command); });
  }
  if (std::exchange(startMinimised_, false)) {
    // At login: minimised, without taking the focus. A window manager honours a minimise only
    // of a window it manages, so the window is mapped first and minimised once it is there.
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->show();
    QTimer::singleShot(0, window_.get(), [window = window_.get()] {
      window->setAttribute(Qt::WA_ShowWithoutActivating, false);
      window->showMinimized();
    });
  } else {
    window_->show();
  }
  window_->FocusFirstCommand();
}

void TrayFrame::RunMenuCommand(int command) {
  if (app_.State.Ready == 0)
    return;
  SaveSettings(app_.Store(), app_.Settings);
  app_.RunCommand(command);
  UpdateTrayIcon();
}

void TrayFrame::BringToFront(const QString& activationToken) {
  if (!windowInUse_)
    return;  // the tray icon is the program's face
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    // A Wayland client cannot take its window out of the minimised state, nor raise it on its
    // own: the window is shown anew (a new toplevel comes up normal), with the launcher's
    // token for the compositor's activation where there is one.
    if (!activationToken.isEmpty())
      qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    window_->hide();
  }
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

void TrayFrame::RemoveTrayIcon() {
  tray_.hide();
  iconAdded_ = false;
}

void TrayFrame::RefreshContextMenu() {
  const AppSettings& s = app_.Settings;
  const bool idle = app_.State.Ready == 1;
  std::vector<int> shows = {s.ShowConfirm, s.ShowResult,     s.WatchDrive, s.OnlyDCF,
                            s.DirTransfer, s.ChangeFilename, s.AutoRotate, idle ? 1 : 0};
  if (shows == contextMenuShows_ && !contextMenu_->actions().isEmpty())
    return;
  contextMenuShows_ = std::move(shows);
  contextMenu_->clear();
  FillTrayMenu(*contextMenu_);
  // While the shell is busy (a transfer, the settings) its commands wait.
  for (QAction* action : contextMenu_->actions()) {
    action->setEnabled(idle);
    if (QMenu* sub = action->menu())
      for (QAction* choice : sub->actions()) choice->setEnabled(idle);
  }
}

std::unique_ptr<QMenu> TrayFrame::BuildTrayMenu() const {
  auto menu = std::make_unique<QMenu>();
  FillTrayMenu(*menu);
  return menu;
}

void TrayFrame::FillTrayMenu(QMenu& into) const {
  const AppSettings& s = app_.Settings;
  QMenu* const menu = &into;
  const auto item = [](QMenu* to, const char* text, int command, int checked = -1) {
    QAction* action = to->addAction(QString::fromUtf8(text));
    action->setData(command);
    if (checked >= 0) {
      action->setCheckable(true);
      action->setChecked(checked == 1);
    }
  };
  item(menu, "Lumidropについて", kCmdAbout);
  menu->addSeparator();
  item(menu, "メーカー・カメラ機種情報データベースの編集", kCmdEditDatabase);
  menu->addSeparator();
  item(menu, "任意フォルダからの取り込み", kCmdImport);
  item(menu, "取り込んだファイルの検査", kCmdVerifyImports);
  menu->addSeparator();
  QMenu* confirm =
      menu->addMenu(QStringLiteral("デジタルカメラ（リムーバブルディスク）検出ウインドウ"));
  item(confirm, "表示しない", kCmdConfirmNone, s.ShowConfirm == 0);
  item(confirm, "表示する", kCmdConfirmSimple, s.ShowConfirm == 1);
  item(confirm, "拡張ウインドウを表示する", kCmdConfirmExtended, s.ShowConfirm == 2);
  item(menu, "転送結果ウインドウを表示する", kCmdShowResult, s.ShowResult == 1);
  menu->addSeparator();
  item(menu, "デジタルカメラ（リムーバブルドライブ）の接続を監視する", kCmdWatchDrive,
       s.WatchDrive == 1);
  item(menu, "検出・転送はDCFメディアのみとする", kCmdOnlyDcf, s.OnlyDCF == 1);
  item(menu, "フォルダの振り分けを行なう", kCmdDirTransfer, s.DirTransfer == 1);
  item(menu, "ファイル名を変更する", kCmdChangeFilename, s.ChangeFilename == 1);
  item(menu, "画像の自動回転（JPEGのみ）", kCmdAutoRotate, s.AutoRotate == 1);
  menu->addSeparator();
  item(menu, "Lumidropの設定", kCmdSettings);
  menu->addSeparator();
  item(menu, "マニュアルを表示する", kCmdManual);
  menu->addSeparator();
  item(menu, "終了", kCmdExit);
}

void TrayFrame::ShowTrayMenu() {
  if (app_.State.Ready == 0)
    return;
  const std::unique_ptr<QMenu> menu = BuildTrayMenu();
  new DoubleClickGuard(menu.get());
  QAction* chosen = menu->exec(QCursor::pos());
  const int command = chosen ? chosen->data().toInt() : 0;
  SaveSettings(app_.Store(), app_.Settings);
  if (command != 0)
    app_.RunCommand(command);
}

void TrayFrame::StartWatchTimer(int milliseconds) {
  watchTimer_.start(milliseconds);
}

void TrayFrame::StopWatchTimer() {
  watchTimer_.stop();
}

}  // namespace lumidrop
