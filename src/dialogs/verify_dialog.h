#pragma once

#include <QDialog>
#include <atomic>
#include <string>
#include <thread>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace lumidrop {

// "取り込んだファイルの検査": every file the certificates of the save folder name is read
// again on a thread of its own and compared with its certified digest, behind a progress bar;
// each one missing or changed goes into the list, and a summary follows. Closing the window
// stops the check after the file in hand.
class VerifyDialog : public QDialog {
  Q_OBJECT

 public:
  explicit VerifyDialog(std::string saveDir, QWidget* parent = nullptr);
  ~VerifyDialog() override;

  // Starts the check when the window is first shown.
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

  bool Finished() const { return finished_; }

 private:
  void Start();
  void Stop();

  std::string saveDir_;
  QLabel* summary_;
  QProgressBar* bar_;
  QListWidget* list_;
  QPushButton* close_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace lumidrop
