#include "engine/transfer_run.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/destination_folders.h"
#include "engine/jpeg_rotation.h"
#include "engine/source_deletion.h"
#include "engine/transfer_filter.h"
#include "metadata/destination_names.h"
#include "platform/file_ops.h"
#include "platform/folder_listing.h"

namespace lumidrop {
namespace {

void ShowError(TransferJob& job, int code) {
  if (job.Ui)
    job.Ui->ShowTransferError(code);
}

std::string Arrow(const char* head, const std::string& source, const std::string& dest) {
  return std::string(head) + "  " + source + "  -->  " + dest;
}

// Template folder levels are separated by '\'; on disk by '/'.
std::string ToPlatformSeparators(std::string folder) {
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

void NoteDestFolder(TransferJob& job, const std::string& folder) {
  if (std::find(job.DestFolders.rbegin(), job.DestFolders.rend(), folder) == job.DestFolders.rend())
    job.DestFolders.push_back(folder);
}

void NoteSafeToDelete(TransferJob& job, const std::string& path) {
  if (!job.RecordSafeToDelete)
    return;
  if (auto mark = ReadSourceMark(path))
    job.SafeToDelete[path] = *mark;
}

bool IsBelowMinimumSize(const std::string& path, int minFileSize) {
  std::uint64_t size = 0;
  if (GetFileSize(path, size))
    return false;  // vanished: the copy will report it
  const std::int64_t minimum = static_cast<std::int64_t>(minFileSize) * 1024;
  return minimum > 0 && size < static_cast<std::uint64_t>(minimum);
}

enum class FileOutcome { kDone, kFailed, kFolderFailed };

// Handles one target file from naming to copy. kFolderFailed ends the folder's walk at once.
FileOutcome TransferOneFile(TransferJob& job, const TransferParams& p, const std::string& path,
                            const std::string& name) {
  UnchangedSortingNames unchanged;
  SortingNameResolver& resolver = job.SortingNames ? *job.SortingNames : unchanged;
  const auto names = MakeDestinationNames(resolver, path, p.DirFormat, p.FilenameFormat);

  std::string destFolder = p.SaveDir + "/";
  if (names && p.DirTransfer == 1) {
    destFolder += ToPlatformSeparators(names->Folder) + "/";
    if (!EnsureFolderChain(destFolder)) {
      job.Log.Append("ディレクトリの作成に失敗しました. [ " + destFolder + " ]");
      ShowError(job, 4);
      return FileOutcome::kFolderFailed;
    }
  }
  std::string destPath = destFolder;
  if (p.ChangeFilename == 1)
    destPath += names ? names->FileName : std::string();
  else
    destPath += name;

  bool skip = false;
  bool sameBytesThere = false;
  if (p.OverWrite == 1) {
    skip = LookUpPath(destPath) != PathKind::kNone;
  } else if (p.OverWrite != 0) {
    const CollisionOutcome collision = SettleNameCollision(destPath, path, p.Figure);
    skip = collision != CollisionOutcome::kTransfer;
    sameBytesThere = collision == CollisionOutcome::kSameBytesThere;
  }

  job.SetLabels("転送元：" + path, "転送先：" + destPath);
  FileOutcome outcome = FileOutcome::kDone;
  if (skip) {
    job.Log.Append(Arrow("スキップ：同名ファイルが存在", path, destPath));
    ++job.SkippedCount;
    if (sameBytesThere)
      NoteSafeToDelete(job, path);
  } else {
    const unsigned orientation = names ? names->Orientation : 1;
    bool ok;
    if (p.AutoRotate == 1 && orientation != 1 && orientation <= 8) {
      job.Log.Append(Arrow("ファイル転送(自動回転)", path, destPath));
      ok = names && RotateJpegLossless(orientation, path, destPath);
    } else {
      job.Log.Append(Arrow("ファイル転送", path, destPath));
      ok = names && !CopyFileReplacing(path, destPath);
    }
    if (ok) {
      job.Log.Append("ファイルの転送に成功しました.");
      NoteDestFolder(job, destFolder);
      NoteSafeToDelete(job, path);
      ++job.TransferredCount;
    } else {
      job.Log.Append("ファイルの転送に失敗しました.");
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
      if (entry.name[0] == '.')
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
    if (IsBelowMinimumSize(path, params.MinFileSize)) {
      ++job.ProcessedCount;
      continue;
    }
    switch (TransferOneFile(job, params, path, entry.name)) {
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
