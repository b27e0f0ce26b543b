#include "dialogs/group_box_keys.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>

namespace lumidrop {
namespace {

class EnterPassesGroupBox : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress)
      return false;
    const auto* box = qobject_cast<QGroupBox*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (!box || box->isCheckable() || (key != Qt::Key_Return && key != Qt::Key_Enter))
      return false;
    // Handled here but not accepted: Qt hands the key on to the box's parent.
    event->ignore();
    return true;
  }
};

}  // namespace

void LetEnterPassGroupBoxes(QWidget* window) {
  auto* filter = new EnterPassesGroupBox(window);
  for (QGroupBox* box : window->findChildren<QGroupBox*>()) box->installEventFilter(filter);
}

}  // namespace lumidrop
