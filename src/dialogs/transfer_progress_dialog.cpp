#include "dialogs/transfer_progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>

#include "base/text_translation.h"
#include "dialogs/artwork.h"
#include "dialogs/background_count.h"
#include "dialogs/dialog_services.h"
#include "dialogs/new_sorting_name_dialog.h"
#include "dialogs/serve_events.h"
#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "engine/run/transfer_run.h"
#include "engine/verify/source_deletion.h"
#include "metadata/sorting_name_resolution.h"
#include "settings/shell_state.h"
#include "ui_transfer_progress_dialog.h"

namespace lumidrop {
namespace {

constexpr int kRefreshMs = 100;  // how often the window shows the run's progress

}  // namespace

TransferProgressDialog::TransferProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TransferProgressDialog>()) {
  ui_->setupUi(this);
  setFixedSize(size());
  setWindowModality(Qt::ApplicationModal);
  ui_->icon->setPixmap(ProgramIcon().pixmap(32, 32));
  connect(ui_->cancelButton, &QPushButton::clicked, this, &TransferProgressDialog::reject);
  timer_.setInterval(kRefreshMs);
  cancelText_ = ui_->cancelButton->text();
  connect(&timer_, &QTimer::timeout, this, &TransferProgressDialog::OnProgressTick);
}

TransferProgressDialog::~TransferProgressDialog() {
  if (worker_.joinable()) {
    // Never leave a run behind: ask it to stop and serve it until it has.
    job_.Progress.CancelRequested = 1;
    ServeEventsUntil([this] { return job_.Progress.Finished == 1; });
    worker_.join();
  }
}

void TransferProgressDialog::SetTransferParams(const TransferParams& params) {
  job_.Params = params;
  std::uint64_t bytes = 0;
  job_.Progress.TotalCount =
      CountTargetFilesServingEvents(params.SourceDir, params.Exts, params.SaveDir, &bytes);
  job_.Progress.TotalBytes = bytes;
  job_.Progress.ProcessedCount = 0;
}

int TransferProgressDialog::RunProgressDialog() {
  job_.Progress.Reset();
  job_.DestFolders.clear();
  job_.Log.Clear();
  job_.Ledger.SafeToDelete.clear();
  job_.Progress.Finished = 0;
  job_.Progress.SetLabels(FillText(UiText("TransferLog", "転送元：%1"), {""}),
                          FillText(UiText("TransferLog", "転送先：%1"), {""}));
  rate_ = {};
  clock_.start();

  shownDone_ = 0;
  shownWritten_ = 0;
  ui_->cancelButton->setEnabled(true);
  ui_->cancelButton->setText(cancelText_);
  RefreshProgress();
  job_.Progress.CancelRequested = 0;
  timer_.start();
  job_.MakerCameraDb = {};
  const std::string dbNotice =
      DbLoadNotice(LoadMakerCameraDb(MakerCameraDbPath(), job_.MakerCameraDb), MakerCameraDbPath());
  sortingNames_ = std::make_unique<DatabaseSortingNames>(
      job_.MakerCameraDb, MakerCameraDbPath(), static_cast<NewNamePrompt&>(*this),
      [this](const std::string& line) { job_.Log.Append(line); });
  job_.Ui = this;
  job_.SortingNames = sortingNames_.get();
  if (!dbNotice.empty())
    job_.Log.Append(dbNotice);
  worker_ = std::thread([this] { RunTransfer(job_); });

  // A loop of its own rather than exec(): the window is hidden while a question is open, and
  // hiding would end exec().
  bool finished = false;
  const auto connection = connect(this, &QDialog::finished, this, [&finished] { finished = true; });
  show();
  ServeEventsUntil([&finished] { return finished; });
  disconnect(connection);
  int result = this->result();
  // The window may close on the count before the worker has written its summary.
  ServeEventsUntil([this] { return job_.Progress.Finished == 1; });
  worker_.join();
  return result == kDone && job_.Progress.RunFailed == 1 ? kFailed : result;
}

void TransferProgressDialog::CopyTransferResult(TransferResult& result) const {
  result.Transferred = job_.Progress.TransferredCount;
  result.Total = job_.Progress.TotalCount;
  result.Skipped = job_.Progress.SkippedCount;
  result.Failed = job_.Progress.FailedCount;
  result.DestFolders = job_.DestFolders;
  result.CopiedFiles = job_.CopiedFiles;
  result.Log = job_.Log.Lines();
}

int TransferProgressDialog::DeleteSourceFiles(const std::string& folder) {
  return lumidrop::DeleteSourceFiles(job_, folder);
}

void TransferProgressDialog::RefreshProgress() {
  const auto [source, dest] = job_.Progress.Labels();
  const auto elided = [](QLabel* label, const std::string& text) {
    label->setText(label->fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideMiddle,
                                                   label->width()));
    label->setToolTip(QString::fromStdString(text));
  };
  elided(ui_->sourceLabel, ShownSource ? ShownSource(source) : source);
  elided(ui_->destLabel, dest);
  // The copy of the file in hand (a backup copy counts once), and the run: the bar and the run
  // line count bytes done (skipped files too), the speed only bytes written. Read between two
  // counters of the worker, a sum may dip for a moment: what is shown never goes back.
  const std::uint64_t fileBytes = job_.Progress.FileBytes;
  const std::uint64_t fileDone = std::min(job_.Progress.FileDoneBytes.load(), fileBytes);
  shownDone_ = std::max(shownDone_, job_.Progress.DoneBytes + fileDone);
  shownWritten_ = std::max(shownWritten_, job_.Progress.WrittenBytes + fileDone);
  if (clock_.isValid())
    rate_.Sample(clock_.elapsed(), shownWritten_);
  ui_->fileBytesLabel->setText(fileBytes > 0 ? FileProgressText(fileDone, fileBytes) : QString());
  const std::uint64_t total = std::max(job_.Progress.TotalBytes.load(), shownDone_);
  ui_->runBytesLabel->setText(total > 0 ? RunProgressText(shownDone_, total, rate_) : QString());
  const int files = std::max(job_.Progress.TotalCount.load(), 0);
  const int filesDone = std::clamp(job_.Progress.ProcessedCount.load(), 0, files);
  ui_->fileCountLabel->setText(files > 0 ? FileCountText(filesDone, files) : QString());
  // The bar in bytes where they are known, else in files.
  ui_->progressBar->setRange(0, kBarSteps);
  const double part = total > 0   ? static_cast<double>(shownDone_) / static_cast<double>(total)
                      : files > 0 ? static_cast<double>(filesDone) / files
                                  : 0.0;
  ui_->progressBar->setValue(static_cast<int>(part * kBarSteps));
}

void TransferProgressDialog::OnProgressTick() {
  RefreshProgress();
  if (job_.Progress.Finished == 1 || static_cast<unsigned>(job_.Progress.ProcessedCount.load()) >=
                                         static_cast<unsigned>(job_.Progress.TotalCount.load())) {
    timer_.stop();
    done(kDone);
  }
}

void TransferProgressDialog::reject() {
  if (cancelling_)
    return;
  cancelling_ = true;
  timer_.stop();
  job_.Progress.CancelRequested = 1;
  // Heard at once: the button says so while the file in hand is finished.
  ui_->cancelButton->setEnabled(false);
  ui_->cancelButton->setText(
      QCoreApplication::translate("TransferProgress", "キャンセルしています…"));
  // The worker completes the file in hand, writes its summary and then clears the request; the
  // window goes on showing its bytes meanwhile.
  QElapsedTimer sinceRefresh;
  sinceRefresh.start();
  ServeEventsUntil([this, &sinceRefresh] {
    if (sinceRefresh.elapsed() >= kRefreshMs) {
      RefreshProgress();
      sinceRefresh.restart();
    }
    return job_.Progress.CancelRequested == 0 || job_.Progress.Finished == 1;
  });
  RefreshProgress();
  cancelling_ = false;
  done(kCancelled);
}

void TransferProgressDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  BringToFrontOnShow(this);
}

void TransferProgressDialog::closeEvent(QCloseEvent* event) {
  event->ignore();  // no close box: the run ends by itself or by the cancel button
}

void TransferProgressDialog::OnWindowThread(const std::function<void()>& f) {
  if (QThread::currentThread() == thread()) {
    f();
    return;
  }
  // The window thread serves it from whichever loop it is in (its own, a question's, or the
  // wait for the worker); the worker sleeps until it has run.
  QMetaObject::invokeMethod(
      this, [&f] { f(); }, Qt::BlockingQueuedConnection);
}

void TransferProgressDialog::ShowTransferError(RunError error) {
  OnWindowThread([this, code = ErrorNumber(error)] {
    QMessageBox box(QMessageBox::Critical,
                    QCoreApplication::translate("TransferProgress", "エラー%1").arg(code),
                    QCoreApplication::translate("TransferProgress", "エラー"), QMessageBox::Ok,
                    this);
    box.exec();
  });
}

void TransferProgressDialog::ShowProgressWindow() {
  // Called before every entry: only a window hidden for a question needs the window thread.
  if (!hiddenForQuestion_.exchange(false))
    return;
  OnWindowThread([this] { show(); });
}

void TransferProgressDialog::HideProgressWindow() {
  hiddenForQuestion_ = true;
  OnWindowThread([this] { hide(); });
}

void TransferProgressDialog::NotifyNewName(NewNameKind kind) {
  OnWindowThread([this, kind] {
    const NewNameTexts texts = TextsFor(kind);
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(texts.messageCaption),
                    QString::fromStdString(texts.message), QMessageBox::Ok, this);
    box.exec();
  });
}

std::string TransferProgressDialog::AskSortName(NewNameKind kind, const std::string& sourcePath,
                                                const std::string& exifName) {
  std::string answer;
  OnWindowThread([&] {
    const NewNameTexts texts = TextsFor(kind);
    NewSortingNameDialog dialog;
    dialog.Caption = texts.dialogCaption;
    dialog.ExifLabel = texts.exifLabel;
    dialog.SortLabel = texts.sortLabel;
    dialog.FilePath = sourcePath;
    dialog.ExifName = exifName;
    // Proposed as it would be stored: never a name the question itself refuses.
    dialog.SortName = StorableSortName(exifName);
    dialog.exec();
    answer = dialog.SortName;
  });
  return answer;
}

}  // namespace lumidrop
