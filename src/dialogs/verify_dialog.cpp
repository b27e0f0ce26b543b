/*
 * The check runs on a worker thread started by the first show, and the window stays usable
 * meanwhile. The worker touches no widget itself: it posts progress and the final result to the
 * window thread as queued calls. In the other direction only the atomic stop_ is shared, which the
 * worker reads at each progress report. Closing the window and destroying it both go through Stop,
 * which waits for the worker.
 */
#include "dialogs/verify_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/verify/certificate_check.h"
#include "engine/verify/import_certificate.h"
#include "metadata/display_text.h"

namespace lumidrop {

VerifyDialog::VerifyDialog(std::string saveDir, QWidget* parent)
    : QDialog(parent), saveDir_(std::move(saveDir)) {
  setWindowTitle(QCoreApplication::translate("Verify", "取り込んだファイルの検査"));
  auto* layout = new QVBoxLayout(this);
  auto* folder = new QLabel(QCoreApplication::translate("Verify", "保存フォルダ: %1")
                                .arg(QString::fromStdString(saveDir_)));
  folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(folder);
  summary_ = new QLabel(QCoreApplication::translate(
      "Verify", "取り込んだファイルを読み直して、記録と比べています..."));
  summary_->setObjectName("summary");
  summary_->setWordWrap(true);
  layout->addWidget(summary_);
  bar_ = new QProgressBar;
  bar_->setObjectName("progress");
  layout->addWidget(bar_);
  list_ = new QListWidget;
  list_->setObjectName("problems");
  list_->setMinimumSize(520, 200);
  layout->addWidget(list_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  close_ = buttons->button(QDialogButtonBox::Close);
  close_->setText(QCoreApplication::translate("Verify", "閉じる"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

VerifyDialog::~VerifyDialog() {
  // A std::thread destroyed while still joinable ends the program, and the worker uses members of
  // this object, so it must be joined before they go.
  Stop();
}

void VerifyDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!started_)
    Start();
}

void VerifyDialog::done(int result) {
  // The close button, Escape and the window's own close box arrive here through reject, so the
  // worker has ended before the dialog reports its result.
  Stop();
  QDialog::done(result);
}

void VerifyDialog::Stop() {
  // The flag must be set before the join, or the join would wait for the whole check. A second
  // call, from the destructor after done, finds nothing to join.
  stop_.store(true);
  if (worker_.joinable())
    worker_.join();  // the file in hand is read to its end: at most one file's time
}

void VerifyDialog::Start() {
  // Never reset, so showing the window again does not assign a new thread over worker_.
  started_ = true;
  worker_ = std::thread([this] {
    const CertificateCheck check = CheckCertificates(saveDir_, [this](int done, int total) {
      // Queued, not blocking: while Stop waits in join the window thread serves no calls, and a
      // worker waiting for it would never end. Calls still pending when the dialog is destroyed
      // are dropped by Qt.
      QMetaObject::invokeMethod(
          this,
          [this, done, total] {
            bar_->setMaximum(total);
            bar_->setValue(done);
          },
          Qt::QueuedConnection);
      return !stop_.load();
    });
    QMetaObject::invokeMethod(
        this,
        [this, check] {
          finished_ = true;
          for (const std::string& path : check.missing)
            list_->addItem(QCoreApplication::translate("Verify", "見つかりません: %1")
                               .arg(QString::fromStdString(EscapedForDisplay(path))));
          for (const std::string& path : check.changed)
            list_->addItem(QCoreApplication::translate("Verify", "内容が変わっています: %1")
                               .arg(QString::fromStdString(EscapedForDisplay(path))));
          // No certificate was read, which is told apart from a check that found no problems.
          if (check.certificates == 0) {
            bar_->setMaximum(1);
            summary_->setText(
                QCoreApplication::translate("Verify", "検査の記録がありません (%1/%2).")
                    .arg(QString::fromStdString(saveDir_), kCertificateFolder));
            return;
          }
          // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation
          // instead of a full bar.
          bar_->setMaximum(std::max(check.checked, 1));
          bar_->setValue(std::max(check.checked, 1));
          summary_->setText(QCoreApplication::translate(
                                "Verify",
                                "%1 件のファイルを検査しました. 見つからないファイル %2 件, "
                                "内容が変わったファイル %3 件.")
                                .arg(check.checked)
                                .arg(check.missing.size())
                                .arg(check.changed.size()) +
                            (check.AllMatch()
                                 ? QCoreApplication::translate(
                                       "Verify", "\nすべてのファイルが記録と一致しました.")
                                 : QString()));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace lumidrop
