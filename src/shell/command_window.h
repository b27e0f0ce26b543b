#pragma once

#include <QWidget>
#include <functional>
#include <map>

class QAbstractButton;
class QLabel;
class QMenu;

namespace lumidrop {

// The window that stands in for the tray icon where the desktop has no tray (stock GNOME
// Shell, bare window managers): titled "Lumidrop", it shows the watching state and every
// command of the tray menu with the same texts and check marks. Closing it only minimises it:
// Lumidrop keeps watching, and "終了" ends it.
class CommandWindow : public QWidget {
  Q_OBJECT

 public:
  // menu gives the tray menu as it is now; run carries out a command of it.
  CommandWindow(std::function<std::unique_ptr<QMenu>()> menu, std::function<void(int)> run);
  ~CommandWindow() override;

  // Brings the check marks, the watching state and whether commands can be chosen in line.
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
  void Build();
  void RestoreFocusAfterWait(bool ready);

  std::function<std::unique_ptr<QMenu>()> menu_;
  std::function<void(int)> run_;
  std::map<int, QAbstractButton*> buttons_;
  QAbstractButton* first_ = nullptr;
  // The command that had the focus when the commands began to wait (a dialog of it open): it
  // gets the focus back when they can be chosen again.
  QAbstractButton* focusBeforeWait_ = nullptr;
  bool ready_ = true;
  QLabel* icon_ = nullptr;
  QLabel* state_ = nullptr;
};

}  // namespace lumidrop
