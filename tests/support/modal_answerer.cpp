#include "support/modal_answerer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace lumidrop::testing {

ModalAnswerer::ModalAnswerer(Handler handler) : handler_(std::move(handler)) {
  timer_.setInterval(20);
  connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Look);
  timer_.start();
}

void ModalAnswerer::Look() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible())
      continue;
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
      boxes << box->windowTitle() + "|" + box->text();
      if (answer != Answer::kClick) {
        const int key = answer == Answer::kReturn ? Qt::Key_Return : Qt::Key_Escape;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
        return;
      }
      // A question is answered yes; anything else with its OK, else cancelled.
      QAbstractButton* answer = box->button(QMessageBox::Yes);
      if (!answer)
        answer = box->button(QMessageBox::Ok);
      if (!answer)
        answer = box->button(QMessageBox::Cancel);
      if (answer)
        answer->click();
      return;  // one window per look: the next may only appear after this one closed
    }
  }
  if (!handler_ || handlerPending_)
    return;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || !window->isModal())
      continue;
    // Posted, not called: an answer may open a nested loop, and a timer is not fired again
    // while its own slot still runs.
    handlerPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, target = QPointer<QWidget>(window)] {
          handlerPending_ = false;
          if (target)
            handler_(target);
        },
        Qt::QueuedConnection);
    return;
  }
}

}  // namespace lumidrop::testing
