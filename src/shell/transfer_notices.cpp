#include "shell/transfer_notices.h"

#include "engine/transfer_job.h"
#include "platform/desktop_services.h"

namespace lumidrop {

void NoticeCardFound(DesktopNotifier* notifier, const std::string& headline, int count) {
  if (!notifier)
    return;
  notifier->Notify(QString::fromStdString(headline),
                   QStringLiteral("転送対象のファイルが %1 あります. 転送を開始します.").arg(count),
                   QStringLiteral("device.added"));
}

void NoticeTransferEnded(DesktopNotifier* notifier, TransferEnd how, const TransferResult& result,
                         const std::string& saveDir) {
  if (!notifier)
    return;
  const QString body = QStringLiteral(
                           "%1 中 %2 のファイルを転送しました. %3 のファイルの転送を"
                           "スキップしました.")
                           .arg(result.Total)
                           .arg(result.Transferred)
                           .arg(result.Skipped);
  const QString folder = QString::fromStdString(saveDir);
  notifier->Notify(
      how == TransferEnd::kDone        ? QStringLiteral("画像の転送が終わりました.")
      : how == TransferEnd::kCancelled ? QStringLiteral("画像の転送を中止しました.")
                                       : QStringLiteral("画像の転送に失敗しました."),
      body,
      how == TransferEnd::kDone ? QStringLiteral("transfer.complete")
                                : QStringLiteral("transfer.error"),
      {{QStringLiteral("フォルダを開く"), [folder] { DesktopServices::OpenPath(folder); }}});
}

void NoticeDeletionDone(DesktopNotifier* notifier, int deleted, int kept) {
  if (!notifier)
    return;
  QString body = QStringLiteral("%1 個のファイルを削除しました.").arg(deleted);
  if (kept > 0)
    body += QStringLiteral(" %1 個のファイルは削除できなかったため、残しました.").arg(kept);
  notifier->Notify(
      QStringLiteral("転送元のファイルを削除しました."), body,
      kept > 0 ? QStringLiteral("transfer.error") : QStringLiteral("transfer.complete"));
}

}  // namespace lumidrop
