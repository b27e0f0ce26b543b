#include "shell/command_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "dialogs/artwork.h"
#include "shell/tray_actions.h"
#include "shell/tray_commands.h"

namespace lumidrop {

CommandWindow::CommandWindow(const TrayActions& actions, std::function<void(int)> run)
    : QWidget(nullptr, Qt::Window), run_(std::move(run)) {
  setObjectName(QStringLiteral("CommandWindow"));
  setWindowTitle(QStringLiteral("Lumidrop"));
  setWindowIcon(ProgramIcon());
  Build(actions);
}

CommandWindow::~CommandWindow() = default;

QAbstractButton* CommandWindow::Bind(const TrayActions& actions, int command,
                                     QAbstractButton* button) {
  const QAction* action = actions.Of(static_cast<TrayCommand>(command));
  const auto show = [button, action] {
    button->setText(action->text());
    button->setIcon(action->icon());
    button->setEnabled(action->isEnabled());
    if (button->isCheckable() && button->isChecked() != action->isChecked()) {
      // An exclusive group cannot uncheck one by one: uncheck through the group.
      auto* radio = qobject_cast<QRadioButton*>(button);
      const bool exclusive = radio && radio->group() && radio->group()->exclusive();
      if (exclusive)
        radio->group()->setExclusive(false);
      button->setChecked(action->isChecked());
      if (exclusive)
        radio->group()->setExclusive(true);
    }
  };
  show();
  connect(action, &QAction::changed, button, [this, button, action, show] {
    // The commands begin to wait (a command's dialog opens): the focused one gets the focus
    // back when they can be chosen again.
    if (!action->isEnabled() && !focusBeforeWait_ && focusWidget() == button)
      focusBeforeWait_ = button;
    show();
    UpdateChoiceFocus();
  });
  // The mark is the action's (the settings'), set back by its change: a click only carries out
  // the command, at once.
  connect(button, &QAbstractButton::clicked, this, [this, button, show, command] {
    show();
    run_(command);
  });
  buttons_[command] = button;
  if (!first_)
    first_ = button;
  return button;
}

void CommandWindow::Build(const TrayActions& actions) {
  auto* layout = new QVBoxLayout(this);

  // The headline: the watching state, as the tray icon and its tip show it.
  auto* head = new QHBoxLayout;
  icon_ = new QLabel;
  state_ = new QLabel;
  state_->setObjectName(QStringLiteral("watchState"));
  QFont bold = state_->font();
  bold.setBold(true);
  state_->setFont(bold);
  head->addWidget(icon_);
  head->addWidget(state_, 1);
  layout->addLayout(head);

  // Importing: the commands the window is mostly opened for, first in the focus chain.
  auto* import = new QHBoxLayout;
  for (const int command : {kCmdImport, kCmdChooseAndImport, kCmdVerifyImports})
    import->addWidget(Bind(actions, command, new QPushButton));
  layout->addLayout(import);

  // Watching and transferring, side by side.
  auto* columns = new QHBoxLayout;
  auto* watching = new QGroupBox(QCoreApplication::translate("Tray", "監視"));
  auto* watchingLayout = new QVBoxLayout(watching);
  for (const int command : {kCmdWatchDrive, kCmdOnlyDcf})
    watchingLayout->addWidget(Bind(actions, command, new QCheckBox));
  auto* confirm = new QGroupBox(actions.ConfirmMenu().title());
  confirm->setFlat(true);
  auto* confirmLayout = new QVBoxLayout(confirm);
  auto* exclusive = new QButtonGroup(confirm);
  for (const int command : {kCmdConfirmNone, kCmdConfirmSimple, kCmdConfirmExtended}) {
    auto* radio = new QRadioButton;
    exclusive->addButton(radio);
    confirmLayout->addWidget(Bind(actions, command, radio));
  }
  watchingLayout->addWidget(confirm);
  watchingLayout->addStretch();
  auto* transfer = new QGroupBox(QCoreApplication::translate("Tray", "転送"));
  auto* transferLayout = new QVBoxLayout(transfer);
  for (const int command : {kCmdShowResult, kCmdDirTransfer, kCmdChangeFilename, kCmdAutoRotate})
    transferLayout->addWidget(Bind(actions, command, new QCheckBox));
  transferLayout->addStretch();
  columns->addWidget(watching);
  columns->addWidget(transfer);
  layout->addLayout(columns);

  // The program: its settings, database, manual and about, and the way out.
  auto* program = new QGridLayout;
  int column = 0;
  for (const int command : {kCmdSettings, kCmdEditDatabase, kCmdManual, kCmdAbout})
    program->addWidget(Bind(actions, command, new QPushButton), column / 2, column % 2), ++column;
  layout->addLayout(program);
  auto* end = new QHBoxLayout;
  end->addStretch();
  end->addWidget(Bind(actions, kCmdExit, new QPushButton));
  layout->addLayout(end);
  layout->addStretch();

  for (const auto& [command, button] : buttons_)
    if (auto* push = qobject_cast<QPushButton*>(button))
      push->setAutoDefault(false);
  UpdateChoiceFocus();
}

void CommandWindow::Refresh(bool watching, bool ready) {
  icon_->setPixmap(TrayIcon(watching).pixmap(32, 32));
  state_->setText(watching
                      ? QCoreApplication::translate("Tray", "Lumidrop デジタルカメラ接続監視 ON")
                      : QCoreApplication::translate("Tray", "Lumidrop デジタルカメラ接続監視 OFF"));
  // Back from a dialog: the command that opened it (noted when its action was disabled) has the
  // focus again, not the first one.
  if (ready && focusBeforeWait_)
    std::exchange(focusBeforeWait_, nullptr)->setFocus(Qt::OtherFocusReason);
}

void CommandWindow::UpdateChoiceFocus() {
  // Tab into a group of choices lands on the chosen one (arrow keys move within it): only that
  // one is in the Tab chain, or every one while none is chosen.
  for (const auto& [command, button] : buttons_) {
    auto* radio = qobject_cast<QRadioButton*>(button);
    if (!radio || !radio->group())
      continue;
    const bool chosenElsewhere = radio->group()->checkedButton() && !radio->isChecked();
    radio->setFocusPolicy(chosenElsewhere ? Qt::ClickFocus : Qt::StrongFocus);
  }
}

void CommandWindow::FocusFirstCommand() {
  if (first_)
    first_->setFocus();
}

QAbstractButton* CommandWindow::ButtonOf(int command) const {
  const auto found = buttons_.find(command);
  return found == buttons_.end() ? nullptr : found->second;
}

void CommandWindow::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
  if (enter && focused && focused->isEnabled() && focused->window() == this) {
    focused->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CommandWindow::closeEvent(QCloseEvent* event) {
  // Lumidrop stays resident: the window only goes out of the way.
  event->ignore();
  showMinimized();
}

}  // namespace lumidrop
