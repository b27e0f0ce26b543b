#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class SplashDlg;
}

namespace lumidrop {

// The program's picture, borderless and exactly its size, centred on the screen for three
// seconds. Enter, Escape and the close key leave it open; only its timer ends it.
class CSplashDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CSplashDlg(QWidget* parent = nullptr);
  ~CSplashDlg() override;

  static constexpr int kShowMilliseconds = 3000;

  void accept() override {}
  void reject() override {}

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<Ui::SplashDlg> ui_;
  QTimer timer_;
  bool timedOut_ = false;
};

}  // namespace lumidrop
