#pragma once

#include <QWidget>
#include <functional>
#include <map>

class QAbstractButton;
class QLabel;

namespace lumidrop {

class TrayActions;

// The window that stands in for the tray icon where the desktop has no tray (stock GNOME
// Shell, bare window managers): titled "Lumidrop", it shows the watching state as its headline
// and every command of the tray menu, grouped (importing, watching, transferring, the program)
// and bound to the tray's shared actions: each button shows its action's text, icon, check mark
// and enabled state as they change. Closing it only minimises it: Lumidrop keeps watching, and
// "終了" ends it.
class CommandWindow : public QWidget {
  Q_OBJECT

 public:
  // run carries out a command when its button is clicked.
  CommandWindow(const TrayActions& actions, std::function<void(int)> run);
  ~CommandWindow() override;

  // Brings the watching state in line; once the commands can be chosen again (ready), the
  // command that had the focus when they began to wait has it back.
  void Refresh(bool watching, bool ready);

  // Puts the keyboard focus on the first command, as when the window first opens.
  void FocusFirstCommand();

  // The button of a command, for tests.
  QAbstractButton* ButtonOf(int command) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Enter and keypad Enter run the focused command, as Space does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build(const TrayActions& actions);
  QAbstractButton* Bind(const TrayActions& actions, int command, QAbstractButton* button);
  void UpdateChoiceFocus();

  std::function<void(int)> run_;
  std::map<int, QAbstractButton*> buttons_;
  QAbstractButton* first_ = nullptr;
  // The command that had the focus when the commands began to wait (a dialog of it open): it
  // gets the focus back when they can be chosen again.
  QAbstractButton* focusBeforeWait_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* state_ = nullptr;
};

}  // namespace lumidrop
