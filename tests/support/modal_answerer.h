#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

namespace lumidrop::testing {

// Plays the user in front of modal windows: every 20 ms it looks for a visible message box and
// presses its Yes, else its OK, else its Cancel, recording "title|text"; any other visible
// top-level window is handed to the given handler (which may answer it), one window per look.
class ModalAnswerer : public QObject {
 public:
  using Handler = std::function<void(QWidget* window)>;
  explicit ModalAnswerer(Handler handler = {});

  QStringList boxes;  // "title|text" of every message box answered, in order
  // How message boxes are answered: clicking as above, or with the key a user presses
  // (Return or Escape, sent to the box as the desktop would).
  enum class Answer { kClick, kReturn, kEscape };
  Answer answer = Answer::kClick;

 private:
  void Look();
  QTimer timer_;
  Handler handler_;
  bool handlerPending_ = false;
};

}  // namespace lumidrop::testing
