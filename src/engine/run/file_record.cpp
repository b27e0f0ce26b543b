#include "engine/run/file_record.h"

#include <algorithm>

#include "base/content_digest.h"
#include "base/text_translation.h"
#include "engine/run/run_rules.h"
#include "engine/run/transfer_log.h"
#include "turn/jpeg_rotation.h"

namespace lumidrop {
namespace {

// The log line of a picture copied as it is instead of turned, by why: its orientation tag
// still turns it in every viewer.
std::string NotTurnedLine(NotTurnedReason reason) {
  switch (reason) {
    case NotTurnedReason::kTooLarge:
      return UiText("TransferLog", "画像が大きすぎるため、回転せずにそのまま転送しました.");
    case NotTurnedReason::kTooManyScans:
      return UiText("TransferLog", "画像のスキャンが多すぎるため、回転せずにそのまま転送しました.");
    case NotTurnedReason::kDamaged:
      return UiText("TransferLog", "画像のデータが壊れているため、回転せずにそのまま転送しました.");
    case NotTurnedReason::kUnreadable:
      return UiText("TransferLog", "JPEG画像として読めないため、回転せずにそのまま転送しました.");
    case NotTurnedReason::kThumbnail:
      return UiText("TransferLog", "サムネイルを回転できないため、回転せずにそのまま転送しました.");
    case NotTurnedReason::kTrailer:
      return UiText("TransferLog",
                    "画像の後に続くデータを移せないため、回転せずにそのまま転送しました.");
    case NotTurnedReason::kPartialBlocks:
    case NotTurnedReason::kNone:
      break;
  }
  return UiText("TransferLog", "画像の大きさが回転に合わないため、回転せずにそのまま転送しました.");
}

void NoteDestFolder(TransferJob& job, const std::string& folder) {
  if (std::find(job.DestFolders.rbegin(), job.DestFolders.rend(), folder) == job.DestFolders.rend())
    job.DestFolders.push_back(folder);
}

// Where the run has a backup folder, the source may go only with its second copy there: a
// second copy that failed says why, counts, and keeps the source.
bool BackedUp(TransferJob& job, const BackupCopy& backup) {
  switch (backup.outcome) {
    case BackupCopy::Outcome::kNone:
      return !job.Ledger.Backup;
    case BackupCopy::Outcome::kWritten:
    case BackupCopy::Outcome::kFound:
      ++job.Progress.BackedUpCount;
      return true;
    case BackupCopy::Outcome::kFailed:
      break;
  }
  if (!backup.problem.empty())
    job.Log.Append(backup.problem);
  ++job.Progress.BackupFailedCount;
  return false;
}

void NoteSafeToDelete(TransferJob& job, const std::string& path,
                      const TransferJob::SourceMark& mark, const std::string& copyPath,
                      const FileId& copyId, const BackupCopy& backup,
                      std::optional<std::uint64_t> writtenDigest = std::nullopt,
                      std::optional<std::uint64_t> sourceDigest = std::nullopt) {
  if (!job.RecordSafeToDelete)
    return;
  TransferJob::CopyRecord copy{mark, copyPath, copyId, writtenDigest, sourceDigest, {}, {}};
  if (backup.Held()) {
    copy.backupPath = backup.path;
    copy.backupId = backup.id;
  }
  const auto [record, added] = job.Ledger.SafeToDelete.insert_or_assign(path, std::move(copy));
  if (added)
    job.Ledger.SafeToDeleteOrder.push_back(record->first);
  if (job.Ledger.Verifier) {
    job.Ledger.Verifier->Submit({path, copyPath, copyId, writtenDigest, sourceDigest});
    if (backup.Held())
      job.Ledger.Verifier->Submit({path, backup.path, backup.id, writtenDigest, sourceDigest});
  }
}

std::uint64_t DigestOfBytes(const std::vector<unsigned char>& bytes) {
  ContentDigest digest;
  digest.Add(bytes.data(), bytes.size());
  return digest.Value();
}

}  // namespace

void ShowRunError(const RunServices& services, RunError error) {
  if (services.Ui)
    services.Ui->ShowTransferError(error);
}

FileOutcome RecordFile(TransferJob& job, const std::string& path, const FilePlan& plan,
                       const TransferJob::SourceMark& mark, bool turn, bool remember,
                       const PrefetchedFile* prepared, const CommitResult& result,
                       const BackupCopy& backup) {
  const std::string& destPath = result.destPath;
  job.Progress.SetLabels(FillText(UiText("TransferLog", "転送元：%1"), {path}),
                         FillText(UiText("TransferLog", "転送先：%1"), {destPath}));
  FileOutcome outcome = FileOutcome::kDone;
  if (result.collision != Collision::kTransfer) {
    const PassReason reason = result.collision == Collision::kSkipSafe ? PassReason::kSameContent
                                                                       : PassReason::kNameTaken;
    job.Log.Append(PassLine(reason, path, destPath));
    CountPassed(job.Progress, reason);
    if (result.collision == Collision::kSkipSafe && BackedUp(job, backup)) {
      if (const auto there = IdentityOf(result.sameBytes)) {
        if (result.sameAsTurned)
          NoteSafeToDelete(job, path, mark, result.sameBytes, *there, backup,
                           DigestOfBytes(prepared->turned.jpeg), prepared->turned.sourceDigest);
        else
          NoteSafeToDelete(job, path, mark, result.sameBytes, *there, backup);
      }
    }
  } else {
    job.Log.Append(ArrowLine(turn ? UiText("TransferLog", "ファイル転送(自動回転)")
                                  : UiText("TransferLog", "ファイル転送"),
                             path, destPath));
    if (result.notTurned)
      job.Log.Append(NotTurnedLine(prepared->turned.reason));
    if (result.written) {
      job.Log.Append(UiText("TransferLog", "ファイルの転送に成功しました."));
      NoteDestFolder(job, plan.destFolder);
      // Remembered where the walk may meet it, or a later copy may replace it before the
      // deletion: otherwise memory stays flat however many files a run takes.
      if (remember) {
        job.Ledger.WrittenFiles[result.writtenId] = path;
        if (backup.outcome == BackupCopy::Outcome::kWritten)
          job.Ledger.WrittenFiles[backup.id] = path;
      }
      if (BackedUp(job, backup))
        NoteSafeToDelete(job, path, mark, destPath, result.writtenId, backup, result.writtenDigest,
                         result.sourceDigest);
      ++job.Progress.TransferredCount;
    } else if (result.nameRefused) {
      // One name the save disk cannot store: that file stays on the card, the run goes on and
      // ends with an error.
      job.Log.Append(UiText("TransferLog", "ファイルの転送に失敗しました."));
      job.Log.Append(PassLine(PassReason::kNameRefused, path, destPath));
      CountPassed(job.Progress, PassReason::kNameRefused);
    } else if (result.sourceUnreadable) {
      // A card file that cannot be read stays on the card; the run goes on with the next file
      // (on a failing card, every file it can still read) and ends with an error.
      job.Log.Append(UiText("TransferLog", "ファイルの転送に失敗しました."));
      job.Log.Append(PassLine(PassReason::kUnreadable, path));
      CountPassed(job.Progress, PassReason::kUnreadable);
    } else {
      job.Log.Append(UiText("TransferLog", "ファイルの転送に失敗しました."));
      CountPassed(job.Progress, PassReason::kCopyFailed);
      // The folder may have gone meanwhile: look it up again next time.
      job.Ledger.ReadyFolders.clear();
      ShowRunError(job, RunError::kCopyFailed);
      outcome = FileOutcome::kFailed;
    }
  }
  ++job.Progress.ProcessedCount;
  return outcome;
}

}  // namespace lumidrop
