#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class SplashWindow;
}

namespace lumidrop {

// The program's picture, borderless and exactly its size, centred on the screen for three
// seconds. Enter, Escape and the close key leave it open; only its timer ends it.
class SplashWindow : public QDialog {
  Q_OBJECT

 public:
  explicit SplashWindow(QWidget* parent = nullptr);
  ~SplashWindow() override;

  static constexpr int kShowMilliseconds = 3000;

  void accept() override {}
  void reject() override {}

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<Ui::SplashWindow> ui_;
  QTimer timer_;
  bool timedOut_ = false;
};

}  // namespace lumidrop
