#include "shell/tray_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <utility>

#include "dialogs/artwork.h"
#include "shell/command_window.h"
#include "shell/tray_actions.h"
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

TrayFrame::TrayFrame(const AppSettings& settings, const ShellState& state)
    : TrayAvailable([this] { return trayHost_->Available(); }),
      settings_(settings),
      state_(state),
      trayHost_(std::make_unique<TrayHostWatch>()) {
  connect(trayHost_.get(), &TrayHostWatch::changed, this, &TrayFrame::UpdateTrayIcon);
  connect(&watchTimer_, &QTimer::timeout, this, &TrayFrame::drivePollDue);
  // The menu is attached to the icon, so that a StatusNotifierItem host (KDE Plasma,
  // xfce4-panel, GNOME's AppIndicator extension) shows Lumidrop's own menu, exported with the
  // item, and an XEmbed tray shows it on right-click. It is filled anew each time it opens, and
  // while the shell is busy (a transfer, the settings) its commands wait. A left click opens
  // the same menu. It is filled when what it shows changes, not when it opens: a host may read
  // it without announcing that it opens it (xfce4-panel asks for the layout alone).
  actions_ = std::make_unique<TrayActions>();
  connect(actions_.get(), &TrayActions::commandTriggered, this, &TrayFrame::OnCommandTriggered);
  contextMenu_ = std::make_unique<QMenu>();
  actions_->FillMenu(*contextMenu_);
  RefreshContextMenu();
  connect(contextMenu_.get(), &QMenu::aboutToShow, this, [this] {
    RefreshContextMenu();
    contextMenuOpened_.start();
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
  if (shownWatchState_ != settings_.WatchDrive) {
    shownWatchState_ = settings_.WatchDrive;
    RemoveTrayIcon();
  }
  const bool watching = shownWatchState_ == 1;
  // Set only when they change: a StatusNotifierItem host is sent every setting over D-Bus.
  if (iconState_ != shownWatchState_) {
    iconState_ = shownWatchState_;
    tray_.setIcon(lumidrop::TrayIcon(watching));
    tray_.setToolTip(
        watching ? QCoreApplication::translate("Tray", "Lumidrop デジタルカメラ接続監視 ON")
                 : QCoreApplication::translate("Tray", "Lumidrop デジタルカメラ接続監視 OFF"));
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
  } else if (!trayHost && !windowInUse_ && state_.Ready) {
    // No host (none at start, or it went away): the window stands in, once start-up is done.
    windowInUse_ = true;
    ShowCommandWindow();
  }
  if (window_)
    window_->Refresh(watching, state_.Ready);
}

void TrayFrame::ShowCommandWindow() {
  if (!window_) {
    window_ = std::make_unique<CommandWindow>(*actions_,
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
  if (!state_.Ready)
    return;
  emit menuClosed();
  emit commandChosen(command);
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
  // While the shell is busy (a transfer, the settings) its commands wait.
  actions_->Sync(settings_, state_.Ready);
}

void TrayFrame::OnCommandTriggered(int command) {
  if (cursorMenuOpen_) {
    cursorChoice_ = command;
    return;
  }
  QTimer::singleShot(0, this, [this, command] { RunMenuCommand(command); });
}

std::unique_ptr<QMenu> TrayFrame::BuildTrayMenu() const {
  actions_->Sync(settings_, state_.Ready);
  auto menu = std::make_unique<QMenu>();
  FillTrayMenu(*menu);
  return menu;
}

void TrayFrame::FillTrayMenu(QMenu& into) const {
  actions_->FillMenu(into);
}

void TrayFrame::ShowTrayMenu() {
  if (!state_.Ready)
    return;
  const std::unique_ptr<QMenu> menu = BuildTrayMenu();
  new DoubleClickGuard(menu.get());
  cursorMenuOpen_ = true;
  cursorChoice_ = 0;
  menu->exec(QCursor::pos());
  cursorMenuOpen_ = false;
  emit menuClosed();
  if (cursorChoice_ != 0)
    emit commandChosen(std::exchange(cursorChoice_, 0));
}

void TrayFrame::StartWatchTimer(int milliseconds) {
  watchTimer_.start(milliseconds);
}

void TrayFrame::StopWatchTimer() {
  watchTimer_.stop();
}

}  // namespace lumidrop
