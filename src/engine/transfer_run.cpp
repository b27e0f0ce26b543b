#include "engine/transfer_run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/codec_pool.h"
#include "engine/collision_settle.h"
#include "engine/destination_folders.h"
#include "engine/file_plan.h"
#include "engine/folder_walk.h"
#include "engine/jpeg_rotation.h"
#include "engine/prefetched_file.h"
#include "engine/shot.h"
#include "engine/transfer_filter.h"
#include "metadata/destination_names.h"
#include "metadata/path_safe_name.h"
#include "platform/content_digest.h"
#include "platform/file_identity.h"
#include "platform/file_ops.h"
#include "platform/folder_listing.h"

namespace lumidrop {
namespace {

void ShowError(TransferJob& job, int code) {
  if (job.Ui)
    job.Ui->ShowTransferError(code);
}

// Logged when a picture could not be turned without a strip of unmoved blocks: it was copied
// as it is, and its orientation tag still turns it in every viewer.
// The log line of a picture copied as it is instead of turned, by why.
const char* NotTurnedLine(NotTurnedReason reason) {
  switch (reason) {
    case NotTurnedReason::kTooLarge:
      return "画像が大きすぎるため、回転せずにそのまま転送しました.";
    case NotTurnedReason::kDamaged:
      return "画像のデータが壊れているため、回転せずにそのまま転送しました.";
    case NotTurnedReason::kUnreadable:
      return "JPEG画像として読めないため、回転せずにそのまま転送しました.";
    case NotTurnedReason::kThumbnail:
      return "サムネイルを回転できないため、回転せずにそのまま転送しました.";
    case NotTurnedReason::kTrailer:
      return "画像の後に続くデータを移せないため、回転せずにそのまま転送しました.";
    case NotTurnedReason::kPartialBlocks:
    case NotTurnedReason::kNone:
      break;
  }
  return "画像の大きさが回転に合わないため、回転せずにそのまま転送しました.";
}

void NoteDestFolder(TransferJob& job, const std::string& folder) {
  if (std::find(job.DestFolders.rbegin(), job.DestFolders.rend(), folder) == job.DestFolders.rend())
    job.DestFolders.push_back(folder);
}

void NoteSafeToDelete(TransferJob& job, const std::string& path,
                      const TransferJob::SourceMark& mark, const std::string& copyPath,
                      const FileId& copyId,
                      std::optional<std::uint64_t> writtenDigest = std::nullopt,
                      std::optional<std::uint64_t> sourceDigest = std::nullopt) {
  if (!job.RecordSafeToDelete)
    return;
  const auto [record, added] = job.SafeToDelete.insert_or_assign(
      path, TransferJob::CopyRecord{mark, copyPath, copyId, writtenDigest, sourceDigest});
  if (added)
    job.SafeToDeleteOrder.push_back(record->first);
}

std::uint64_t DigestOfBytes(const std::vector<unsigned char>& bytes) {
  ContentDigest digest;
  digest.Add(bytes.data(), bytes.size());
  return digest.Value();
}

// Makes the destination folder (and the save folder itself) unless the run already has, and
// tells whether the folder lies inside the tree the run walks, where the walk may meet what it
// writes there (looked up once per folder).
bool EnsureDestinationFolder(TransferJob& job, const std::string& folder, bool& insideSource) {
  if (const auto ready = job.ReadyFolders.find(folder); ready != job.ReadyFolders.end()) {
    insideSource = ready->second;
    return true;
  }
  if (!EnsureFolderChain(folder))
    return false;
  // What a killed import left behind in a folder the run writes.
  if (const int stale = RemoveStaleTemporaries(folder); stale > 0)
    job.Log.Append("中断された転送の一時ファイルを " + std::to_string(stale) +
                   " 個削除しました. [ " + folder + " ]");
  insideSource = job.SourceRootId && IsAtOrBelow(folder, *job.SourceRootId);
  job.ReadyFolders.emplace(folder, insideSource);
  if (!job.SaveFolderId)
    job.SaveFolderId = IdentityOf(job.Params.SaveDir);
  return true;
}

// Whether the save folder is this folder: the walk never enters it, so it never takes what
// it has saved, or saved before, for pictures to bring in.
bool IsSaveFolder(TransferJob& job, const std::string& folder) {
  if (!job.SaveFolderId)
    job.SaveFolderId = IdentityOf(job.Params.SaveDir);
  return job.SaveFolderId && IdentityOf(folder) == job.SaveFolderId;
}

enum class FileOutcome { kDone, kFailed, kFolderFailed };
enum class FolderOutcome { kDone, kFailed };

// How often a copy whose name was taken meanwhile settles its collision again.
constexpr int kCommitAttempts = 20;

// Handles one target file from naming to copy. kFolderFailed ends the folder's walk at once.
FileOutcome TransferOneFile(TransferJob& job, const TransferParams& p, const std::string& path,
                            const std::string& name, const struct stat& st, PrefetchedFile* ahead,
                            Shot* shot, const std::vector<std::string>& shotFiles) {
  const FilePlan plan = PlanFile(job, p, path, name, st, ahead, shot);
  const bool prefetched = plan.prefetched;
  const std::optional<DestinationNames>& names = plan.names;
  const std::string& destFolder = plan.destFolder;
  bool destInsideSource = false;
  if (!EnsureDestinationFolder(job, destFolder, destInsideSource)) {
    job.Log.Append("ディレクトリの作成に失敗しました. [ " + destFolder + " ]");
    ShowError(job, 4);
    return FileOutcome::kFolderFailed;
  }
  std::string destPath = plan.destPath;

  SourceIdentity sourceId(path, st);
  const TransferJob::SourceMark mark{static_cast<std::uint64_t>(st.st_size),
                                     st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  // A picture to turn is turned before its collision is settled: the compare mode recognises
  // its turned bytes. Read ahead where it could be; else here.
  const unsigned orientation = names ? names->Orientation : 1;
  const bool turn = names && p.AutoRotate == 1 && TurnsUpright(orientation);
  PrefetchedFile turnedHere;
  PrefetchedFile* prepared = prefetched && ahead->turnPrepared ? ahead : nullptr;
  if (turn && !prepared) {
    turnedHere.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (turnedHere.fd && ::fstat(turnedHere.fd.get(), &turnedHere.status) == 0 &&
        S_ISREG(turnedHere.status.st_mode)) {
      turnedHere.turned = TransformJpegFile(orientation, turnedHere.fd.get(),
                                            static_cast<std::uint64_t>(turnedHere.status.st_size));
      turnedHere.turnPrepared = true;
      prepared = &turnedHere;
    }
  }
  if (shot && !shot->numberChosen && p.OverWrite == 2 && names)
    SettleShotNumber(*shot, p, path, destPath, destFolder, shotFiles,
                     turn && prepared ? &prepared->turned : nullptr);
  // The copy is committed without replacing a name that appeared since it was chosen (another
  // import into the same folder): the collision is then settled again.
  const std::string chosenPath = destPath;
  std::string sameBytes;
  bool sameAsTurned = false;
  Collision collision = Collision::kSkip;
  FileId written;
  // The new file's identity is looked up only where it is remembered (below).
  const bool remember = destInsideSource || job.RecordSafeToDelete;
  FileId* wantId = remember ? &written : nullptr;
  std::optional<std::uint64_t> writtenDigest, sourceDigest;
  bool ok = false, notTurned = false, nameRefused = false;
  // A name that another import took meanwhile is never overwritten, even under "always
  // overwrite": the newcomer is compared and numbered instead.
  TransferParams compareMode = p;
  compareMode.OverWrite = 2;
  const TransferParams* mode = &p;
  for (int attempt = 0; attempt < kCommitAttempts; ++attempt) {
    Settlement settled =
        SettleCollision(job, *mode, path, sourceId, turn && prepared ? &prepared->turned : nullptr,
                        chosenPath, attempt == 0 ? shot : nullptr);
    collision = settled.collision;
    destPath = std::move(settled.destPath);
    sameBytes = std::move(settled.sameBytes);
    sameAsTurned = settled.sameAsTurned;
    if (collision != Collision::kTransfer)
      break;
    // Only "always overwrite" replaces, and only a file that was there when it decided.
    const bool replace = mode->OverWrite == 0 && LookUpPath(destPath) != PathKind::kNone;
    bool nameTaken = false;
    if (turn) {
      std::uint64_t digest = 0;
      RotationOutcome rotation = RotationOutcome::kFailed;
      if (prepared)
        rotation = WriteTransformResult(prepared->turned, prepared->fd.get(), prepared->status,
                                        destPath, wantId, &digest, replace);
      nameTaken = rotation == RotationOutcome::kNameTaken;
      nameRefused = rotation == RotationOutcome::kNameRefused;
      ok = rotation == RotationOutcome::kTurned || rotation == RotationOutcome::kCopiedUnchanged;
      notTurned = rotation == RotationOutcome::kCopiedUnchanged;
      if (rotation == RotationOutcome::kTurned) {
        writtenDigest = digest;
        sourceDigest = prepared->turned.sourceDigest;
      }
    } else if (names) {
      const std::error_code ec =
          prefetched ? CopyFileReplacing(ahead->fd.get(), ahead->status, destPath, wantId, replace)
                     : CopyFileReplacing(path, destPath, wantId, replace);
      nameTaken = ec == std::errc::file_exists;
      nameRefused = IsNameRefused(ec, destPath);
      ok = !ec;
    }
    if (!nameTaken)
      break;
    mode = &compareMode;
  }

  job.SetLabels("転送元：" + path, "転送先：" + destPath);
  FileOutcome outcome = FileOutcome::kDone;
  if (collision != Collision::kTransfer) {
    job.Log.Append(ArrowLine("スキップ：同名ファイルが存在", path, destPath));
    ++job.SkippedCount;
    if (collision == Collision::kSkipSafe) {
      if (const auto there = IdentityOf(sameBytes)) {
        if (sameAsTurned)
          NoteSafeToDelete(job, path, mark, sameBytes, *there, DigestOfBytes(prepared->turned.jpeg),
                           prepared->turned.sourceDigest);
        else
          NoteSafeToDelete(job, path, mark, sameBytes, *there);
      }
    }
  } else {
    job.Log.Append(ArrowLine(turn ? "ファイル転送(自動回転)" : "ファイル転送", path, destPath));
    if (notTurned)
      job.Log.Append(NotTurnedLine(prepared->turned.reason));
    if (ok) {
      job.Log.Append("ファイルの転送に成功しました.");
      NoteDestFolder(job, destFolder);
      // Remembered where the walk may meet it, or a later copy may replace it before the
      // deletion: otherwise memory stays flat however many files a run takes.
      if (remember)
        job.WrittenFiles[written] = path;
      NoteSafeToDelete(job, path, mark, destPath, written, writtenDigest, sourceDigest);
      ++job.TransferredCount;
    } else if (nameRefused) {
      // One name the save disk cannot store: that file stays on the card, the run goes on and
      // ends with an error.
      job.Log.Append("ファイルの転送に失敗しました.");
      job.Log.Append("保存先がこのファイル名を受け付けないため、転送しませんでした. [ " + destPath +
                     " ]");
      ++job.NameRefusedCount;
    } else {
      job.Log.Append("ファイルの転送に失敗しました.");
      // The folder may have gone meanwhile: look it up again next time.
      job.ReadyFolders.clear();
      ShowError(job, 5);
      outcome = FileOutcome::kFailed;
    }
  }
  ++job.ProcessedCount;
  return outcome;
}

// Walks one source folder depth-first in name order, each file through naming, collision and
// commit. kFailed once a file failed (the folder's walk ends at the next entry with error 6)
// or a folder could not be made.
FolderOutcome TransferFolder(TransferJob& job, const TransferParams& params) {
  if (params.SourceDir.empty()) {
    ShowError(job, 1);
    return FolderOutcome::kDone;
  }
  FolderWalk ahead(job, params);
  if (!ahead.IsOpen()) {
    ShowError(job, 2);
    return FolderOutcome::kDone;
  }
  FolderOutcome result = FolderOutcome::kDone;
  std::unordered_map<std::string, Shot> shots;  // by their first file
  while (AheadEntry* next = ahead.Next()) {
    AheadEntry& entry = *next;
    if (job.Ui)
      job.Ui->ShowProgressWindow();
    if (job.CancelRequested == 1) {
      job.Log.Append("処理がキャンセルされました.");
      return result;
    }
    if (result == FolderOutcome::kFailed) {
      job.Log.Append("処理の途中でエラーが発生しました.");
      ShowError(job, 6);
      return FolderOutcome::kFailed;
    }
    if (entry.isFolder) {
      if (entry.name[0] == '.' || IsSaveFolder(job, entry.path))
        continue;
      TransferParams child = params;
      child.SourceDir = entry.path;
      if (TransferFolder(job, child) == FolderOutcome::kFailed) {
        ShowError(job, 3);
        return FolderOutcome::kFailed;
      }
      continue;
    }
    if (!entry.target)
      continue;
    // Looked at again as the run reaches it: what was read ahead may have been renamed, replaced
    // or written by this run since (a folder imported into itself).
    struct stat st {};
    const bool found = entry.found && ::lstat(entry.path.c_str(), &st) == 0;
    if (found && S_ISLNK(st.st_mode))
      continue;
    if (found) {
      // What this run wrote is never a source: not even where the save folder lies inside
      // the folder walked and was reached by another way.
      if (!job.WrittenFiles.empty() && job.WrittenFiles.count(IdentityOf(entry.path, st)))
        continue;
      if (IsBelowMinimumSize(static_cast<std::uint64_t>(st.st_size), params.MinFileSize)) {
        ++job.ProcessedCount;
        continue;
      }
    } else {
      st = {};  // vanished: the copy will report it
    }
    const std::vector<std::string>& members = ahead.ShotOf(entry.name);
    Shot* shot = nullptr;
    if (members.size() > 1) {
      auto [it, created] = shots.try_emplace(members.front());
      if (created)
        it->second.naming = ChooseShotNaming(members);
      shot = &it->second;
    }
    switch (TransferOneFile(job, params, entry.path, entry.name, st, ahead.Prefetched(entry), shot,
                            members)) {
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
  job.Finished = 0;
  job.RunFailed = 0;
  job.WrittenFiles.clear();
  job.RenamedCopies.clear();
  job.KeptUnverifiedCount = 0;
  job.ReadyFolders.clear();
  job.SourceRootId = IdentityOf(job.Params.SourceDir);
  job.SaveFolderId = IdentityOf(job.Params.SaveDir);
  // The codec threads of this run; without any, each file is read when the run reaches it.
  std::optional<CodecPool> pool;
  if (job.CodecThreads > 0)
    pool.emplace(job.CodecThreads);
  job.Pool = pool ? &*pool : nullptr;
  job.PoolThreads = job.CodecThreads;
  job.Log.Append("画像ファイルの転送を開始します.");
  job.Log.Append(std::to_string(job.TotalCount.load()) + " の転送対象ファイルがあります.");
  job.NameRefusedCount = 0;
  job.RunFailed =
      TransferFolder(job, job.Params) == FolderOutcome::kFailed || job.NameRefusedCount > 0 ? 1 : 0;
  job.Pool = nullptr;
  pool.reset();  // drops work not started, finishes what is in hand
  const std::string total = std::to_string(job.TotalCount.load());
  job.Log.Append(total + " 中 " + std::to_string(job.TransferredCount.load()) +
                 " のファイルを転送しました.");
  job.Log.Append(total + " 中 " + std::to_string(job.SkippedCount.load()) +
                 " のファイルの転送をスキップしました.");
  const int failed = job.RunFailed.load();
  job.Finished = 1;
  job.CancelRequested = 0;  // after Finished: the cancel handler waits on this order
  return failed ? RunOutcome::kFailed : RunOutcome::kDone;
}

}  // namespace lumidrop
