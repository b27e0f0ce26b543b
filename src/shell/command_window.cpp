#include "shell/command_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/artwork.h"

namespace lumidrop {
namespace {

QFrame* Separator() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

CommandWindow::CommandWindow(std::function<std::unique_ptr<QMenu>()> menu,
                             std::function<void(int)> run)
    : QWidget(nullptr, Qt::Window), menu_(std::move(menu)), run_(std::move(run)) {
  setObjectName(QStringLiteral("CommandWindow"));
  setWindowTitle(QStringLiteral("Lumidrop"));
  setWindowIcon(ProgramIcon());
  Build();
}

CommandWindow::~CommandWindow() = default;

void CommandWindow::Build() {
  auto* layout = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  icon_ = new QLabel;
  state_ = new QLabel;
  state_->setObjectName(QStringLiteral("watchState"));
  head->addWidget(icon_);
  head->addWidget(state_, 1);
  layout->addLayout(head);
  layout->addWidget(Separator());

  const std::unique_ptr<QMenu> menu = menu_();
  const auto commandOf = [](const QAction* action) { return action->data().toInt(); };
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      layout->addWidget(Separator());
    } else if (QMenu* sub = action->menu()) {
      auto* group = new QGroupBox(sub->title());
      auto* groupLayout = new QVBoxLayout(group);
      auto* exclusive = new QButtonGroup(group);
      for (QAction* choice : sub->actions()) {
        auto* radio = new QRadioButton(choice->text());
        exclusive->addButton(radio);
        groupLayout->addWidget(radio);
        buttons_[commandOf(choice)] = radio;
      }
      layout->addWidget(group);
    } else if (action->isCheckable()) {
      auto* check = new QCheckBox(action->text());
      layout->addWidget(check);
      buttons_[commandOf(action)] = check;
    } else {
      auto* button = new QPushButton(action->text());
      if (!first_)
        first_ = button;
      button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
      layout->addWidget(button);
      buttons_[commandOf(action)] = button;
    }
  }
  for (const auto& [command, button] : buttons_) {
    // The state is the settings', shown by Refresh: a click only carries out the command.
    connect(button, &QAbstractButton::clicked, this, [this, command = command] { run_(command); });
  }
  layout->addStretch();
}

void CommandWindow::Refresh(bool watching, bool ready) {
  icon_->setPixmap(TrayIcon(watching).pixmap(32, 32));
  state_->setText(watching
                      ? QCoreApplication::translate("Tray", "Lumidrop デジタルカメラ接続監視 ON")
                      : QCoreApplication::translate("Tray", "Lumidrop デジタルカメラ接続監視 OFF"));
  const std::unique_ptr<QMenu> menu = menu_();
  std::map<int, bool> checked;
  for (QAction* action : menu->actions()) {
    const QList<QAction*> actions = action->menu() ? action->menu()->actions() : QList{action};
    for (QAction* one : actions)
      if (one->isCheckable())
        checked[one->data().toInt()] = one->isChecked();
  }
  if (ready_ && !ready) {
    auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
    focusBeforeWait_ = focused && focused->window() == this ? focused : nullptr;
  }
  for (const auto& [command, button] : buttons_) {
    // Commands wait while a transfer, the settings or another command runs, as the tray menu
    // does not open then.
    button->setEnabled(ready);
    if (const auto mark = checked.find(command); mark != checked.end()) {
      if (auto* radio = qobject_cast<QRadioButton*>(button); radio && !mark->second) {
        // An exclusive group cannot uncheck one by one: uncheck through the group.
        if (radio->isChecked() && radio->group()) {
          radio->group()->setExclusive(false);
          radio->setChecked(false);
          radio->group()->setExclusive(true);
        }
      } else {
        button->setChecked(mark->second);
      }
    }
  }
  // Tab into a group of choices lands on the chosen one (arrow keys move within it): only that
  // one is in the Tab chain, or every one while none is chosen.
  for (const auto& [command, button] : buttons_) {
    auto* radio = qobject_cast<QRadioButton*>(button);
    if (!radio || !radio->group())
      continue;
    const bool chosenElsewhere = radio->group()->checkedButton() && !radio->isChecked();
    radio->setFocusPolicy(chosenElsewhere ? Qt::ClickFocus : Qt::StrongFocus);
  }
  RestoreFocusAfterWait(ready);
}

void CommandWindow::RestoreFocusAfterWait(bool ready) {
  // Back from a dialog: the command that opened it has the focus again, not the first one.
  if (!ready_ && ready && focusBeforeWait_)
    focusBeforeWait_->setFocus(Qt::OtherFocusReason);
  if (ready)
    focusBeforeWait_ = nullptr;
  ready_ = ready;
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
