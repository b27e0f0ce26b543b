#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "dialogs/transfer_rate.h"
#include "engine/run/transfer_job.h"
#include "metadata/sorting_name_resolution.h"

namespace Ui {
class TransferProgressDialog;
}

namespace lumidrop {

// The window in front of a running transfer and the owner of the run: it holds the job, loads
// the maker and camera database, runs the transfer on a worker thread, shows its progress every
// 100 ms (bytes of the file in hand and of the run with the speed it is written at and the
// time left, then files)
// and passes a cancel on. The worker's questions and error boxes come to this window as blocking
// queued calls, served by the window thread also while it waits for the worker.
class TransferProgressDialog : public QDialog, private TransferUi, private NewNamePrompt {
  Q_OBJECT

 public:
  explicit TransferProgressDialog(QWidget* parent = nullptr);
  ~TransferProgressDialog() override;

  // Stores the run's parameters and counts its target files.
  void SetTransferParams(const TransferParams& params);
  // Runs the window and the worker to their end: 1 done, 2 cancelled, 7 ended with an error.
  int RunProgressDialog();
  void CopyTransferResult(TransferResult& result) const;
  // Deletes the sources the finished run may delete, logging each (on the window thread).
  int DeleteSourceFiles(const std::string& folder);

  TransferJob& Job() { return job_; }
  // How a source path is shown (a camera's files are read into a folder first); unset: as is.
  std::function<std::string(const std::string&)> ShownSource;
  // Shows the job's progress and labels now (the timer does it every 100 ms).
  void RefreshProgress();

  // The cancel button and Escape: stops the run after the file in hand, then ends with 2.
  void reject() override;
  // Asks the run to stop after the file in hand without waiting (also while a question has
  // hidden the window); reject() then waits for it.
  void RequestCancel() { job_.Progress.CancelRequested = 1; }

  static constexpr int kDone = 1;
  static constexpr int kCancelled = 2;
  static constexpr int kFailed = 7;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnProgressTick();
  // Runs f on the window thread and returns when it is done.
  void OnWindowThread(const std::function<void()>& f);

  // TransferUi and NewNamePrompt: called on the worker.
  void ShowTransferError(RunError error) override;
  void ShowProgressWindow() override;
  void NotifyNewName(NewNameKind kind) override;
  std::string AskSortName(NewNameKind kind, const std::string& sourcePath,
                          const std::string& exifName) override;
  void HideProgressWindow() override;

  std::unique_ptr<Ui::TransferProgressDialog> ui_;
  TransferJob job_;
  std::unique_ptr<DatabaseSortingNames> sortingNames_;
  std::thread worker_;
  QTimer timer_;
  QElapsedTimer clock_;
  TransferRate rate_;
  std::uint64_t shownDone_ = 0;     // the run's bytes done as last shown
  std::uint64_t shownWritten_ = 0;  // of those, the bytes written
  static constexpr int kBarSteps = 1000;
  std::atomic<bool> hiddenForQuestion_{false};
  bool cancelling_ = false;
  QString cancelText_;  // the cancel button's own text, before a cancel changed it
};

}  // namespace lumidrop
