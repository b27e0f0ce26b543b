#include "engine/run/transfer_run.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/file_identity.h"
#include "base/file_ops.h"
#include "base/text_translation.h"
#include "engine/run/codec_pool.h"
#include "engine/run/collision_settle.h"
#include "engine/run/destination_folders.h"
#include "engine/run/file_commit.h"
#include "engine/run/file_plan.h"
#include "engine/run/file_record.h"
#include "engine/run/folder_walk.h"
#include "engine/run/prefetched_file.h"
#include "engine/run/run_rules.h"
#include "engine/run/shot.h"
#include "metadata/destination_names.h"
#include "metadata/sidecar_names.h"
#include "turn/jpeg_rotation.h"

namespace lumidrop {
namespace {

// Makes the destination folder (and the save folder itself) unless the run already has, and
// tells whether the folder lies inside the tree the run walks, where the walk may meet what it
// writes there (looked up once per folder).
bool EnsureDestinationFolder(TransferJob& job, const std::string& folder, bool& insideSource) {
  if (const auto ready = job.Ledger.ReadyFolders.find(folder);
      ready != job.Ledger.ReadyFolders.end()) {
    insideSource = ready->second;
    return true;
  }
  if (!EnsureFolderChain(folder))
    return false;
  // What a killed import left behind in a folder the run writes.
  if (const int stale = RemoveStaleTemporaries(folder); stale > 0)
    job.Log.Append(
        FillText(UiText("TransferLog", "中断された転送の一時ファイルを %1 個削除しました. [ %2 ]"),
                 {std::to_string(stale), folder}));
  insideSource = job.Ledger.SourceRootId && IsAtOrBelow(folder, *job.Ledger.SourceRootId);
  job.Ledger.ReadyFolders.emplace(folder, insideSource);
  if (!job.Ledger.SaveFolderId)
    job.Ledger.SaveFolderId = IdentityOf(job.Params.SaveDir);
  return true;
}

// Whether the save folder (or the backup folder) is this folder: the walk never enters it, so
// it never takes what it has saved, or saved before, for pictures to bring in.
bool IsSaveFolder(TransferJob& job, const std::string& folder) {
  if (!job.Ledger.SaveFolderId)
    job.Ledger.SaveFolderId = IdentityOf(job.Params.SaveDir);
  if (!job.Ledger.SaveFolderId)
    return false;
  const auto id = IdentityOf(folder);
  return id == job.Ledger.SaveFolderId || (id && job.Ledger.BackupFolderId == id);
}

enum class FolderOutcome { kDone, kFailed };

// Whether the source can be opened for reading: read ahead already, or opened here (without
// waiting: O_NONBLOCK). A file gone meanwhile counts as opening: its copy reports it.
bool SourceOpens(const std::string& path, const PrefetchedFile* ahead) {
  if (ahead && ahead->fd)
    return true;
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  return fd || errno == ENOENT;
}

// A target file the run passes over before its naming: it stays on the card, with its line.
void PassOver(TransferJob& job, const std::string& path, const struct stat& st, PassReason reason) {
  job.Log.Append(PassLine(reason, path));
  CountPassed(job.Progress, reason);
  ++job.Progress.ProcessedCount;
  if (S_ISREG(st.st_mode))
    job.Progress.DoneBytes += static_cast<std::uint64_t>(st.st_size);
}

// A ledger that could not take a batch is left for the rest of the run, with a log line.
void DropLedger(TransferJob& job) {
  job.Log.Append(FillText(UiText("TransferLog", "取り込みの記録を書き込めませんでした. (%1)"),
                          {job.Imports->LastError()}));
  job.Imports = nullptr;
}

// The ledger's row of a committed copy. A ledger that cannot take it (a full disk, a lock held
// too long) is left for the rest of the run, with a log line: the copies go on.
void RecordInLedger(TransferJob& job, const std::string& path, const TransferJob::SourceMark& mark,
                    const CommitResult& committed, const BackupCopy& backup) {
  ImportLedger::Row row;
  row.card = job.Card.id;
  row.cardPath = CardRelativePath(job.Card, path);
  row.size = mark.size;
  row.modifiedNs = mark.writeTimeNs;
  row.sha256 = committed.sha256;
  row.savePath = committed.destPath;
  if (backup.Held())
    row.backupPath = backup.path;
  row.committedAt = std::time(nullptr);
  if (!job.Imports->Record(std::move(row)))
    DropLedger(job);
}

// With NewOnly: whether the ledger holds this card file as imported with its size and time
// (and, where its bytes were digested ahead, the same digest).
bool ImportedBefore(TransferJob& job, const std::string& path, const struct stat& st,
                    const PrefetchedFile* ahead) {
  if (!job.NewOnly || !job.Imports)
    return false;
  const auto recorded = job.Imports->Imported(
      job.Card.id, CardRelativePath(job.Card, path), static_cast<std::uint64_t>(st.st_size),
      st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
  if (job.Imports->LookupFailed()) {
    // Held by another program past the busy wait: the rest of the run goes without it.
    job.Log.Append(FillText(UiText("TransferLog", "取り込みの記録を読めませんでした. (%1)"),
                            {job.Imports->LastError()}));
    job.Imports = nullptr;
    return false;
  }
  if (!recorded)
    return false;
  if (ahead)
    ahead->WaitForDigest();
  return recorded->empty() || !ahead || ahead->sourceSha256.empty() ||
         *recorded == ahead->sourceSha256;
}

// Handles one target file from naming to copy. kFolderFailed ends the folder's walk at once.
FileOutcome TransferOneFile(TransferJob& job, const FileInHand& file) {
  const TransferParams& p = file.p;
  const std::string& path = file.path;
  const struct stat& st = file.st;
  PrefetchedFile* ahead = file.ahead;
  Shot* shot = file.shot;
  const FilePlan plan = PlanFile(file, job.SortingNames, job.Ledger.Zones.get());
  const bool prefetched = plan.prefetched;
  // What was digested ahead holds only for the bytes the file still has (rewritten in place
  // since: digested again as it is copied).
  if (prefetched &&
      (ahead->status.st_size != st.st_size || ahead->status.st_mtim.tv_sec != st.st_mtim.tv_sec ||
       ahead->status.st_mtim.tv_nsec != st.st_mtim.tv_nsec)) {
    ahead->WaitForDigest();
    ahead->digesting = {};
    ahead->sourceSha256.clear();
    ahead->turnedSha256.clear();
  }
  const std::optional<DestinationNames>& names = plan.names;
  const std::string& destFolder = plan.destFolder;
  bool destInsideSource = false;
  if (!EnsureDestinationFolder(job, destFolder, destInsideSource)) {
    job.Log.Append(
        FillText(UiText("TransferLog", "ディレクトリの作成に失敗しました. [ %1 ]"), {destFolder}));
    ShowRunError(job, RunError::kFolderNotMade);
    return FileOutcome::kFolderFailed;
  }
  const std::string& destPath = plan.destPath;

  SourceIdentity sourceId(path, st);
  const TransferJob::SourceMark mark{static_cast<std::uint64_t>(st.st_size),
                                     st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  // A picture to turn is turned before its collision is settled: the compare mode recognises
  // its turned bytes. Read ahead where it could be; else here.
  const unsigned orientation = names ? names->Orientation : 1;
  const bool turn = names && p.AutoRotate && TurnsUpright(orientation);
  PrefetchedFile turnedHere;
  PrefetchedFile* prepared = prefetched && ahead->turnPrepared ? ahead : nullptr;
  if (turn && !prepared) {
    turnedHere.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (turnedHere.fd && ::fstat(turnedHere.fd.get(), &turnedHere.status) == 0 &&
        S_ISREG(turnedHere.status.st_mode)) {
      turnedHere.turned = TransformJpegFile(orientation, turnedHere.fd.get(),
                                            static_cast<std::uint64_t>(turnedHere.status.st_size));
      turnedHere.turnPrepared = true;
      prepared = &turnedHere;
    }
  }
  if (shot && !shot->namesSettled && names)
    SettleShotNames(job.Ledger, *shot, p, path, destPath, destFolder, file.shotFiles,
                    turn && prepared ? &prepared->turned : nullptr);
  // The window names the file as its copy starts, beside the bytes it counts (a collision may
  // still give it another name, which its log line and the labels then say).
  job.Progress.SetLabels(FillText(UiText("TransferLog", "転送元：%1"), {path}),
                         FillText(UiText("TransferLog", "転送先：%1"), {destPath}));
  // A sidecar stays with its shot's picture or movie that stays for a taken name: it would
  // describe another picture there.
  if (shot && shot->pictureNameTaken && IsSidecarName(file.name)) {
    const PassReason reason = LookUpPath(destPath) != PathKind::kNone
                                  ? PassReason::kNameTaken
                                  : PassReason::kPictureNameTaken;
    job.Log.Append(PassLine(reason, path, destPath));
    CountPassed(job.Progress, reason);
    ++job.Progress.ProcessedCount;
    return FileOutcome::kDone;
  }
  // The new file's identity is looked up only where it is remembered (below).
  const bool remember = destInsideSource || job.RecordSafeToDelete;
  const CommitResult committed =
      CommitFile(job.Ledger, job.Log, file, sourceId, plan, destPath, prepared, turn, remember);
  // The second copy is made of what the save folder now holds: the copy just written, or the
  // file found there with the source's bytes.
  BackupCopy backup;
  if (job.Ledger.Backup) {
    const std::string& saved = committed.written                             ? committed.destPath
                               : committed.collision == Collision::kSkipSafe ? committed.sameBytes
                                                                             : std::string();
    if (!saved.empty())
      backup = job.Ledger.Backup->Mirror(saved, p.OverWrite == CollisionMode::kOverwrite,
                                         committed.sha256);
  }
  if (job.Imports && committed.written)
    RecordInLedger(job, path, mark, committed, backup);
  if (job.ListCopies && committed.written)
    job.CopiedFiles.push_back(committed.destPath);
  return RecordFile(job, path, plan, mark, turn, remember, prepared, committed, backup);
}

// Walks one source folder depth-first in name order, each file through naming, collision and
// commit. kFailed once a file failed (the folder's walk ends at the next entry with error 6)
// or a folder could not be made.
FolderOutcome TransferFolder(TransferJob& job, const TransferParams& params) {
  if (params.SourceDir.empty()) {
    ShowRunError(job, RunError::kNoSourceFolder);
    return FolderOutcome::kDone;
  }
  FolderWalk ahead(job, params);
  if (!ahead.IsOpen()) {
    ShowRunError(job, RunError::kFolderUnreadable);
    return FolderOutcome::kDone;
  }
  FolderOutcome result = FolderOutcome::kDone;
  std::unordered_map<std::string, Shot> shots;  // by their first file
  while (AheadEntry* next = ahead.Next()) {
    AheadEntry& entry = *next;
    if (job.Ui)
      job.Ui->ShowProgressWindow();
    if (job.Progress.CancelRequested == 1) {
      job.Log.Append(UiText("TransferLog", "処理がキャンセルされました."));
      return result;
    }
    if (result == FolderOutcome::kFailed) {
      job.Log.Append(UiText("TransferLog", "処理の途中でエラーが発生しました."));
      ShowRunError(job, RunError::kAfterFailedFile);
      return FolderOutcome::kFailed;
    }
    if (entry.isFolder) {
      if (!WalksFolder(entry.name) || IsSaveFolder(job, entry.path))
        continue;
      TransferParams child = params;
      child.SourceDir = entry.path;
      if (TransferFolder(job, child) == FolderOutcome::kFailed) {
        ShowRunError(job, RunError::kSubfolderFailed);
        return FolderOutcome::kFailed;
      }
      continue;
    }
    if (!entry.target)
      continue;
    // A shot the user did not choose is not opened.
    if (!ahead.IsChosen(entry.name)) {
      const struct stat none {};
      PassOver(job, entry.path, entry.found ? entry.status : none, PassReason::kNotChosen);
      continue;
    }
    // Looked at again as the run reaches it: what was read ahead may have been renamed, replaced
    // or written by this run since (a folder imported into itself).
    struct stat st {};
    const bool found = entry.found && ::lstat(entry.path.c_str(), &st) == 0;
    if (found && S_ISLNK(st.st_mode))
      continue;
    // A FIFO, socket or device among the card's files is never opened (a FIFO would hang the
    // run); a file that cannot be opened stays too. Either is an error line and the run goes on.
    if (found && !S_ISREG(st.st_mode)) {
      PassOver(job, entry.path, st, PassReason::kNotRegular);
      continue;
    }
    if (found && !SourceOpens(entry.path, ahead.Prefetched(entry))) {
      PassOver(job, entry.path, st, PassReason::kUnreadable);
      continue;
    }
    const std::vector<std::string>& members = ahead.ShotOf(entry.name);
    if (members.size() > 1 && job.RecordSafeToDelete)
      job.Ledger.ShotMembers.try_emplace(entry.path, members);
    if (found) {
      // What this run wrote is never a source: not even where the save folder lies inside
      // the folder walked and was reached by another way.
      if (!job.Ledger.WrittenFiles.empty() &&
          job.Ledger.WrittenFiles.count(IdentityOf(entry.path, st)))
        continue;
      // A shot travels whole or stays whole by its size (a sidecar weighs nothing beside it).
      if (!ahead.ReachesMinimumSize(entry.name, st)) {
        PassOver(job, entry.path, st, PassReason::kBelowMinimum);
        continue;
      }
      // Already imported from this card: skipped, and never deleted on the ledger's word.
      if (job.NewOnly && ImportedBefore(job, entry.path, st, ahead.Prefetched(entry))) {
        PassOver(job, entry.path, st, PassReason::kImportedBefore);
        continue;
      }
    } else {
      st = {};  // vanished: the copy will report it
    }
    Shot* shot = nullptr;
    if (members.size() > 1) {
      auto [it, created] = shots.try_emplace(members.front());
      if (created) {
        it->second.naming = ChooseShotNaming(members);
        if (job.Ledger.Zones)
          job.Ledger.Zones->PlaceInStillsZone(it->second.naming, params.SourceDir);
      }
      shot = &it->second;
    }
    job.Progress.FileDoneBytes = 0;
    job.Progress.FileBytes = static_cast<std::uint64_t>(st.st_size);
    FileOutcome outcome;
    {
      const CopyProgressScope copying(job.Progress.FileDoneBytes);
      outcome = TransferOneFile(
          job, {params, entry.path, entry.name, st, ahead.Prefetched(entry), shot, members});
    }
    job.Progress.WrittenBytes +=
        std::min(job.Progress.FileDoneBytes.exchange(0), job.Progress.FileBytes.load());
    job.Progress.DoneBytes += job.Progress.FileBytes.exchange(0);
    switch (outcome) {
      case FileOutcome::kDone:
        break;
      case FileOutcome::kFailed:
        result = FolderOutcome::kFailed;
        break;
      case FileOutcome::kFolderFailed:
        return FolderOutcome::kFailed;
    }
  }
  return result;
}

}  // namespace

RunOutcome RunTransfer(TransferJob& job) {
  job.Progress.Finished = 0;
  job.Progress.RunFailed = 0;
  job.Ledger.WrittenFiles.clear();
  job.Ledger.RenamedCopies.clear();
  job.Progress.KeptUnverifiedCount = 0;
  job.Ledger.ReadyFolders.clear();
  job.Ledger.SourceRootId = IdentityOf(job.Params.SourceDir);
  job.Ledger.SaveFolderId = IdentityOf(job.Params.SaveDir);
  job.Ledger.Zones =
      std::make_shared<StillsZones>(job.Params.SourceDir, job.Params.Exts, job.Params.SaveDir);
  job.CertificatePath.clear();
  job.BackupCertificatePath.clear();
  job.Ledger.Backup.reset();
  job.Ledger.BackupFolderId.reset();
  std::string backupProblem;
  if (!job.Params.BackupDir.empty()) {
    job.Ledger.Backup = std::make_unique<BackupFolder>(job.Params.SaveDir, job.Params.BackupDir,
                                                       std::time(nullptr), job.WriteCertificate);
    if (job.Ledger.Backup->Prepare(job.Params.SourceDir, job.Card, backupProblem))
      job.Ledger.BackupFolderId = IdentityOf(job.Params.BackupDir);
  }
  if (job.WriteCertificate) {
    job.Ledger.Certificate =
        std::make_unique<ImportCertificate>(job.Params.SaveDir, std::time(nullptr));
    job.Ledger.CommitHash = std::make_unique<Sha256>();
  }
  if (job.ReadBackAhead && job.RecordSafeToDelete)
    job.Ledger.Verifier =
        std::make_unique<CopyVerifier>(job.ReadBack ? *job.ReadBack : SystemDiskReadBack());
  // The codec threads of this run; without any, each file is read when the run reaches it.
  std::optional<CodecPool> pool;
  if (job.CodecThreads > 0)
    pool.emplace(job.CodecThreads);
  job.Ledger.Pool = pool ? &*pool : nullptr;
  job.Ledger.PoolThreads = job.CodecThreads;
  job.Log.Append(UiText("TransferLog", "画像ファイルの転送を開始します."));
  job.Log.Append(FillText(UiText("TransferLog", "%1 の転送対象ファイルがあります."),
                          {std::to_string(job.Progress.TotalCount.load())}));
  if (!job.ImportsProblem.empty())
    job.Log.Append(
        FillText(UiText("TransferLog", "取り込みの記録を使えません. 記録なしで転送します. (%1)"),
                 {job.ImportsProblem}));
  if (!backupProblem.empty())
    job.Log.Append(backupProblem);
  job.Progress.NameRefusedCount = 0;
  job.Progress.UnreadableCount = 0;
  const bool walkFailed = TransferFolder(job, job.Params) == FolderOutcome::kFailed ||
                          job.Progress.NameRefusedCount > 0 || job.Progress.BackupFailedCount > 0;
  const bool unreadable = job.Progress.UnreadableCount > 0;
  job.Progress.RunFailed = walkFailed || unreadable ? 1 : 0;
  job.Progress.SourcesMayGo = !walkFailed && unreadable ? 1 : 0;
  job.Ledger.Pool = nullptr;
  pool.reset();  // drops work not started, finishes what is in hand
  // The ledger's last batch: the rows of the copies committed since the one before.
  if (job.Imports && !job.Imports->Flush())
    DropLedger(job);
  if (job.Ledger.Certificate) {
    std::error_code error;
    job.CertificatePath = job.Ledger.Certificate->Finish(job.Ledger.RenamedCopies, error);
    if (error)
      job.Log.Append(
          FillText(UiText("TransferLog", "チェックサムファイルを書き込めませんでした. (%1)"),
                   {error.message()}));
    job.Ledger.Certificate.reset();
  }
  if (job.Ledger.Backup) {
    std::error_code error;
    job.BackupCertificatePath = job.Ledger.Backup->Finish(error);
    if (error)
      job.Log.Append(
          FillText(UiText("TransferLog", "チェックサムファイルを書き込めませんでした. (%1)"),
                   {error.message()}));
  }
  AppendRunSummary(job.Log, job.Progress, job.Ledger.Backup != nullptr);
  const int failed = job.Progress.RunFailed.load();
  job.Progress.Finished = 1;
  job.Progress.CancelRequested = 0;  // after Finished: the cancel handler waits on this order
  return failed ? RunOutcome::kFailed : RunOutcome::kDone;
}

}  // namespace lumidrop
