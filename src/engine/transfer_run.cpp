#include "engine/transfer_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/destination_folders.h"
#include "engine/jpeg_rotation.h"
#include "engine/transfer_filter.h"
#include "metadata/destination_names.h"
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
constexpr const char* kNotTurnedLine =
    "画像の大きさが回転に合わないため、回転せずにそのまま転送しました.";

std::string Arrow(const char* head, const std::string& source, const std::string& dest) {
  return std::string(head) + "  " + source + "  -->  " + dest;
}

// Template folder levels are separated by '\'; on disk by '/'.
std::string ToPlatformSeparators(std::string folder) {
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

std::string CollapseSeparators(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/')
      out += c;
  return out;
}

void NoteDestFolder(TransferJob& job, const std::string& folder) {
  if (std::find(job.DestFolders.rbegin(), job.DestFolders.rend(), folder) == job.DestFolders.rend())
    job.DestFolders.push_back(folder);
}

void NoteSafeToDelete(TransferJob& job, const std::string& path,
                      const TransferJob::SourceMark& mark, const std::string& copyPath,
                      const FileId& copyId,
                      std::optional<std::uint64_t> writtenDigest = std::nullopt) {
  if (job.RecordSafeToDelete)
    job.SafeToDelete[path] = TransferJob::CopyRecord{mark, copyPath, copyId, writtenDigest};
}

// A destination that the run wrote before for another source is about to be replaced: that
// source's bytes are no longer there, so it must stay.
void ForgetReplacedCopy(TransferJob& job, const FileId& destId) {
  const auto written = job.WrittenFiles.find(destId);
  if (written == job.WrittenFiles.end())
    return;
  job.SafeToDelete.erase(written->second);
  job.WrittenFiles.erase(written);
}

bool IsBelowMinimumSize(std::uint64_t size, int minFileSize) {
  const std::int64_t minimum = static_cast<std::int64_t>(minFileSize) * 1024;
  return minimum > 0 && size < static_cast<std::uint64_t>(minimum);
}

// Makes the destination folder (and the save folder itself) unless the run already has.
bool EnsureDestinationFolder(TransferJob& job, const std::string& folder) {
  if (job.ReadyFolders.count(folder))
    return true;
  if (!EnsureFolderChain(folder))
    return false;
  job.ReadyFolders.insert(folder);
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

enum class Collision { kTransfer, kSkip, kSkipSafe };

// Applies the collision mode to destPath. A destination that is the source itself, or a
// picture of the source tree that this run did not write, is never replaced, and a source is
// safe to delete only when its bytes are in another file.
Collision SettleCollision(TransferJob& job, const TransferParams& p, const std::string& source,
                          const FileId& sourceId, std::string& destPath, std::string& sameBytes) {
  if (p.OverWrite == 1)
    return LookUpPath(destPath) != PathKind::kNone ? Collision::kSkip : Collision::kTransfer;
  if (p.OverWrite == 0) {
    const auto destId = IdentityOf(destPath);
    if (!destId)
      return Collision::kTransfer;
    if (*destId == sourceId)
      return Collision::kSkip;
    if (job.WrittenFiles.count(*destId)) {
      ForgetReplacedCopy(job, *destId);
      return Collision::kTransfer;
    }
    if (job.SourceRootId && IsAtOrBelow(destPath, *job.SourceRootId))
      return Collision::kSkip;
    return Collision::kTransfer;
  }
  const auto onRenamed = [&job](const std::string& from, const std::string& to) {
    job.RenamedCopies[from] = to;
  };
  switch (SettleNameCollision(destPath, source, p.Figure, &sameBytes, onRenamed)) {
    case CollisionOutcome::kTransfer:
      return Collision::kTransfer;
    case CollisionOutcome::kSameBytesThere: {
      const auto there = IdentityOf(sameBytes);
      return there && *there != sourceId ? Collision::kSkipSafe : Collision::kSkip;
    }
    case CollisionOutcome::kNumbersExhausted:
      return Collision::kSkip;
  }
  return Collision::kSkip;
}

enum class FileOutcome { kDone, kFailed, kFolderFailed };

// Handles one target file from naming to copy. kFolderFailed ends the folder's walk at once.
FileOutcome TransferOneFile(TransferJob& job, const TransferParams& p, const std::string& path,
                            const std::string& name, const struct stat& st) {
  UnchangedSortingNames unchanged;
  SortingNameResolver& resolver = job.SortingNames ? *job.SortingNames : unchanged;
  const auto names = MakeDestinationNames(resolver, path, p.DirFormat, p.FilenameFormat);

  std::string destFolder = JoinPath(p.SaveDir, "");
  if (names && p.DirTransfer == 1)
    destFolder = JoinPath(destFolder, ToPlatformSeparators(names->Folder));
  // One separator between levels, however the template and the save folder end.
  destFolder = CollapseSeparators(destFolder + "/");
  if (!EnsureDestinationFolder(job, destFolder)) {
    job.Log.Append("ディレクトリの作成に失敗しました. [ " + destFolder + " ]");
    ShowError(job, 4);
    return FileOutcome::kFolderFailed;
  }
  std::string destPath = destFolder;
  if (p.ChangeFilename == 1)
    destPath += names ? names->FileName : std::string();
  else
    destPath += name;

  const FileId sourceId{st.st_dev, st.st_ino};
  const TransferJob::SourceMark mark{static_cast<std::uint64_t>(st.st_size),
                                     st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  std::string sameBytes;
  const Collision collision = SettleCollision(job, p, path, sourceId, destPath, sameBytes);

  job.SetLabels("転送元：" + path, "転送先：" + destPath);
  FileOutcome outcome = FileOutcome::kDone;
  if (collision != Collision::kTransfer) {
    job.Log.Append(Arrow("スキップ：同名ファイルが存在", path, destPath));
    ++job.SkippedCount;
    if (collision == Collision::kSkipSafe) {
      if (const auto there = IdentityOf(sameBytes))
        NoteSafeToDelete(job, path, mark, sameBytes, *there);
    }
  } else {
    const unsigned orientation = names ? names->Orientation : 1;
    FileId written;
    std::optional<std::uint64_t> writtenDigest;
    bool ok;
    if (p.AutoRotate == 1 && orientation != 1 && orientation <= 8) {
      job.Log.Append(Arrow("ファイル転送(自動回転)", path, destPath));
      std::uint64_t digest = 0;
      const RotationOutcome rotation =
          names ? RotateJpegLossless(orientation, path, destPath, &written, &digest)
                : RotationOutcome::kFailed;
      ok = rotation != RotationOutcome::kFailed;
      if (rotation == RotationOutcome::kTurned)
        writtenDigest = digest;
      if (rotation == RotationOutcome::kCopiedUnchanged)
        job.Log.Append(kNotTurnedLine);
    } else {
      job.Log.Append(Arrow("ファイル転送", path, destPath));
      ok = names && !CopyFileReplacing(path, destPath, &written);
    }
    if (ok) {
      job.Log.Append("ファイルの転送に成功しました.");
      NoteDestFolder(job, destFolder);
      job.WrittenFiles[written] = path;
      NoteSafeToDelete(job, path, mark, destPath, written, writtenDigest);
      ++job.TransferredCount;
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

}  // namespace

int RunTransfer(TransferJob& job) {
  job.Finished = 0;
  job.RunFailed = 0;
  job.WrittenFiles.clear();
  job.RenamedCopies.clear();
  job.KeptUnverifiedCount = 0;
  job.ReadyFolders.clear();
  job.SourceRootId = IdentityOf(job.Params.SourceDir);
  job.SaveFolderId = IdentityOf(job.Params.SaveDir);
  job.Log.Append("画像ファイルの転送を開始します.");
  job.Log.Append(std::to_string(job.TotalCount.load()) + " の転送対象ファイルがあります.");
  job.RunFailed = TransferFolder(job, job.Params);
  const std::string total = std::to_string(job.TotalCount.load());
  job.Log.Append(total + " 中 " + std::to_string(job.TransferredCount.load()) +
                 " のファイルを転送しました.");
  job.Log.Append(total + " 中 " + std::to_string(job.SkippedCount.load()) +
                 " のファイルの転送をスキップしました.");
  const int failed = job.RunFailed.load();
  job.Finished = 1;
  job.CancelRequested = 0;  // after Finished: the cancel handler waits on this order
  return failed ? 0 : 1;
}

int TransferFolder(TransferJob& job, const TransferParams& params) {
  if (params.SourceDir.empty()) {
    ShowError(job, 1);
    return 0;
  }
  FolderListing listing(params.SourceDir);
  if (!listing.IsOpen()) {
    ShowError(job, 2);
    return 0;
  }
  int result = 0;
  FolderListing::Entry entry;
  while (listing.Next(entry)) {
    if (job.Ui)
      job.Ui->ShowProgressWindow();
    if (job.CancelRequested == 1) {
      job.Log.Append("処理がキャンセルされました.");
      return result;
    }
    if (result == 1) {
      job.Log.Append("処理の途中でエラーが発生しました.");
      ShowError(job, 6);
      return 1;
    }
    const std::string path = JoinPath(params.SourceDir, entry.name);
    if (entry.isFolder) {
      if (entry.name[0] == '.' || IsSaveFolder(job, path))
        continue;
      TransferParams child = params;
      child.SourceDir = path;
      if (TransferFolder(job, child) == 1) {
        ShowError(job, 3);
        return 1;
      }
      continue;
    }
    if (!MatchesTransferExtension(params.Exts, entry.name))
      continue;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      // What this run wrote is never a source: not even where the save folder lies inside
      // the folder walked and was reached by another way.
      if (job.WrittenFiles.count(FileId{st.st_dev, st.st_ino}))
        continue;
      if (IsBelowMinimumSize(static_cast<std::uint64_t>(st.st_size), params.MinFileSize)) {
        ++job.ProcessedCount;
        continue;
      }
    } else {
      st = {};  // vanished: the copy will report it
    }
    switch (TransferOneFile(job, params, path, entry.name, st)) {
      case FileOutcome::kDone:
        break;
      case FileOutcome::kFailed:
        result = 1;
        break;
      case FileOutcome::kFolderFailed:
        return 1;
    }
  }
  return result;
}

}  // namespace lumidrop
