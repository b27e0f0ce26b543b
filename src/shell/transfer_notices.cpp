/*
 * Turns the steps of a transfer run into desktop notifications: card found, transfer ended,
 * sources deleted. Each function builds its text from the counts it is given, picks an icon name
 * for a good or a bad outcome and hands both to the notifier. Nothing is kept between calls.
 */
#include "shell/transfer_notices.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "engine/run/transfer_job.h"
#include "platform/desktop_services.h"

namespace lumidrop {

void NoticeCardFound(DesktopNotifier* notifier, const std::string& headline, int count) {
  // RunTransferSequence passes its own notifier parameter on, which defaults to null, so the test
  // is made here and not at each call.
  if (!notifier)
    return;
  notifier->Notify(
      QString::fromStdString(headline),
      QCoreApplication::translate("Notices", "転送対象のファイルが %1 あります. 転送を開始します.")
          .arg(count),
      QStringLiteral("device.added"));
}

void NoticeTransferEnded(DesktopNotifier* notifier, TransferEnd how, const TransferResult& result,
                         const std::string& saveDir) {
  if (!notifier)
    return;
  // Each arg() fills the lowest marker still left, so the order of the calls matters: Total 12,
  // Transferred 10 and Skipped 2 give "12 中 10" and then 2 skipped.
  QString body =
      QCoreApplication::translate("Notices",
                                  "%1 中 %2 のファイルを転送しました. %3 のファイルの転送を"
                                  "スキップしました.")
          .arg(result.Total)
          .arg(result.Transferred)
          .arg(result.Skipped);
  // The added sentence starts with a space because it is joined straight onto the one before it.
  if (result.Failed > 0)
    body += QCoreApplication::translate("Notices", " %1 のファイルの転送に失敗しました.")
                .arg(result.Failed);
  // The folder the run filled when it filled one; else (none, or several) the save folder.
  const QString folder =
      QString::fromStdString(result.DestFolders.size() == 1 ? result.DestFolders.front() : saveDir);
  // A cancelled run has its own title but shares the error icon with a failed one. The action's
  // lambda holds its own copy of folder, since the button may be pressed after this function has
  // returned and the result is gone.
  notifier->Notify(how == TransferEnd::kDone
                       ? QCoreApplication::translate("Notices", "画像の転送が終わりました.")
                   : how == TransferEnd::kCancelled
                       ? QCoreApplication::translate("Notices", "画像の転送を中止しました.")
                       : QCoreApplication::translate("Notices", "画像の転送に失敗しました."),
                   body,
                   how == TransferEnd::kDone ? QStringLiteral("transfer.complete")
                                             : QStringLiteral("transfer.error"),
                   {{QCoreApplication::translate("Notices", "フォルダを開く"),
                     [folder] {
                       if (!DesktopServices::OpenPath(folder))
                         QMessageBox::warning(
                             nullptr, QStringLiteral("Lumidrop"),
                             QCoreApplication::translate(
                                 "Notices", "フォルダを開くプログラムが見つかりません.\n%1")
                                 .arg(folder));
                     }}},
                   DesktopNotifier::Stay::kUntilSeen);
}

void NoticeDeletionDone(DesktopNotifier* notifier, int deleted, int kept) {
  if (!notifier)
    return;
  QString body =
      QCoreApplication::translate("Notices", "%1 個のファイルを削除しました.").arg(deleted);
  // One kept file is enough to change the icon as well: deleted 9 and kept 1 adds the second
  // sentence and shows "transfer.error".
  if (kept > 0)
    body += QCoreApplication::translate("Notices",
                                        " %1 個のファイルは削除できなかったため、残しました.")
                .arg(kept);
  notifier->Notify(
      QCoreApplication::translate("Notices", "転送元のファイルを削除しました."), body,
      kept > 0 ? QStringLiteral("transfer.error") : QStringLiteral("transfer.complete"));
}

}  // namespace lumidrop
