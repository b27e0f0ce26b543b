#include "dialogs/splash_window.h"

#include <QCloseEvent>
#include <QScreen>

#include "dialogs/artwork.h"
#include "ui_splash_window.h"

namespace lumidrop {

SplashWindow::SplashWindow(QWidget* parent)
    // A splash screen to the window manager: no taskbar button, no frame.
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::SplashWindow>()) {
  ui_->setupUi(this);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);  // three seconds, not a coarse five percent less
  timer_.setInterval(kShowMilliseconds);
  connect(&timer_, &QTimer::timeout, this, [this] {
    timedOut_ = true;
    done(QDialog::Accepted);
  });
  timer_.start();
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const QPixmap picture = SplashPixmap();
  ui_->picture->setPixmap(picture);
  ui_->picture->setGeometry(0, 0, picture.width(), picture.height());
  // Centred on the screen, then shrunk to the picture around the same centre.
  QRect area = geometry();
  if (const QScreen* screen = this->screen()) {
    area.moveCenter(screen->availableGeometry().center());
  }
  const int x = area.left() + area.width() / 2 - picture.width() / 2;
  const int y = area.top() + area.height() / 2 - picture.height() / 2;
  setFixedSize(picture.size());
  move(x, y);
  raise();
  activateWindow();
}

void SplashWindow::closeEvent(QCloseEvent* event) {
  if (!timedOut_)
    event->ignore();
}

}  // namespace lumidrop
