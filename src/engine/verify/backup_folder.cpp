/*
 * Puts a second copy of saved files under a backup folder, at the same relative path, and refuses
 * a folder that overlaps the save folder or lies on the source medium. Prepare must succeed first:
 * until then usable_ is false, and Mirror and FollowRename do nothing. Mirror maps the saved path
 * into the backup, readies its folder, then finds or writes the copy. FollowRename collects
 * renames that Finish hands to the certificate, so its lines carry the final names.
 */
#include "engine/verify/backup_folder.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "base/file_ops.h"
#include "base/sha256.h"
#include "base/text_translation.h"
#include "engine/run/destination_folders.h"

namespace lumidrop {
namespace {

// BackupPathOf looks for a slash right after the folder, so "/save/" is kept as "/save"; a lone
// "/" stays as it is.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

constexpr int kCommitAttempts = 5;

}  // namespace

bool FolderWithin(const std::string& path, const std::string& folder) {
  std::error_code ec;
  const std::string realPath = std::filesystem::weakly_canonical(path, ec).string();
  const std::string realFolder = std::filesystem::weakly_canonical(folder, ec).string();
  // The shared prefix must end at a slash: "/a/bc" is not within "/a/b", since index 4 holds "c",
  // while "/a/b/c" has a slash there.
  if (realPath == realFolder || (!realFolder.empty() && realPath.size() > realFolder.size() &&
                                 realPath.compare(0, realFolder.size(), realFolder) == 0 &&
                                 (realFolder.back() == '/' || realPath[realFolder.size()] == '/')))
    return true;
  // Different spellings can still lead to one folder, so identity decides next; where folder has
  // none, the answer is false.
  const auto id = IdentityOf(folder);
  return id && IsAtOrBelow(path, *id);
}

bool FoldersOverlap(const std::string& a, const std::string& b) {
  return FolderWithin(a, b) || FolderWithin(b, a);
}

bool OnSourceMedium(const std::string& backupDir, const std::string& sourceDir,
                    const CardIdentity& card) {
  if (!sourceDir.empty() && FolderWithin(backupDir, sourceDir))
    return true;
  if (!card.medium || card.root.empty())
    return false;
  if (FolderWithin(backupDir, card.root))
    return true;
  // Equal device numbers mean one filesystem, even where the paths share nothing. A failed stat
  // gives false, which is one reason Prepare makes the backup folder before asking.
  struct stat backup, medium;
  return ::stat(backupDir.c_str(), &backup) == 0 && ::stat(card.root.c_str(), &medium) == 0 &&
         backup.st_dev == medium.st_dev;
}

BackupFolder::BackupFolder(std::string saveDir, std::string backupDir, std::time_t started,
                           bool certify)
    : saveDir_(WithoutTrailingSlashes(std::move(saveDir))),
      backupDir_(WithoutTrailingSlashes(std::move(backupDir))) {
  // Takes the member because the parameter was moved from above. Without a certificate, Mirror
  // computes no digest and Finish returns an empty path.
  if (certify)
    certificate_ = std::make_unique<ImportCertificate>(backupDir_, started);
}

bool BackupFolder::Prepare(const std::string& sourceDir, const CardIdentity& card,
                           std::string& problem) {
  if (!EnsureFolderChain(backupDir_ + "/")) {
    problem =
        FillText(UiText("TransferLog", "バックアップ先のディレクトリの作成に失敗しました. [ %1 ]"),
                 {backupDir_});
    return usable_ = false;
  }
  if (FoldersOverlap(saveDir_, backupDir_)) {
    problem =
        UiText("TransferLog", "バックアップ先が保存先と重なっているため、バックアップできません.");
    return usable_ = false;
  }
  // A second copy on the card it came from goes with the card: emptied, formatted or lost.
  if (OnSourceMedium(backupDir_, sourceDir, card)) {
    problem = UiText("TransferLog",
                     "バックアップ先が転送元と同じ媒体にあるため、バックアップできません.");
    return usable_ = false;
  }
  return usable_ = true;
}

std::string BackupFolder::BackupPathOf(const std::string& savedPath) const {
  // With "/save" as the save folder, "/saved/a.jpg" is refused: it shares the prefix, but index 5
  // is "d", not a slash.
  if (savedPath.size() <= saveDir_.size() || savedPath.compare(0, saveDir_.size(), saveDir_) != 0 ||
      savedPath[saveDir_.size()] != '/')
    return {};
  // Skips doubled slashes, so "/save//x/a.jpg" gives "x/a.jpg"; a path of nothing but slashes
  // after the folder gives an empty result.
  const size_t relative = savedPath.find_first_not_of('/', saveDir_.size());
  if (relative == std::string::npos)
    return {};
  return backupDir_ + "/" + savedPath.substr(relative);
}

bool BackupFolder::EnsureFolder(const std::string& folder, std::string& problem) {
  // A folder is tried once per run. Later files in a failed folder get false with problem left
  // empty, so the failure is logged once.
  if (const auto known = folderReady_.find(folder); known != folderReady_.end())
    return known->second;
  const bool made = EnsureFolderChain(folder + "/");
  folderReady_.emplace(folder, made);
  if (!made) {
    problem =
        FillText(UiText("TransferLog", "バックアップ先のディレクトリの作成に失敗しました. [ %1 ]"),
                 {folder});
    return false;
  }
  // What a killed import left behind there.
  RemoveStaleTemporaries(folder);
  folders_.push_back(folder + "/");
  return true;
}

BackupCopy BackupFolder::Mirror(const std::string& savedPath, bool overwrite,
                                const std::string& sha256) {
  BackupCopy copy;
  // Failure is the starting value, so an early return that sets nothing else tells the caller to
  // keep the source.
  copy.outcome = BackupCopy::Outcome::kFailed;
  copy.path = BackupPathOf(savedPath);
  if (!usable_ || copy.path.empty())
    return copy;
  if (!EnsureFolder(copy.path.substr(0, copy.path.rfind('/')), copy.problem))
    return copy;
  // Goes round again only when the name was taken between the look-up and the commit. The newcomer
  // is then compared like any file found there, and after five lost races the copy counts as
  // failed.
  for (int attempt = 0; attempt < kCommitAttempts; ++attempt) {
    bool replace = false;
    if (LookUpPath(copy.path) != PathKind::kNone) {
      // The same bytes need no second write, whatever overwrite says. Such a copy is reported as
      // kFound and gets no certificate line.
      if (FilesEqual(savedPath, copy.path)) {
        if (const auto there = IdentityOf(copy.path)) {
          copy.id = *there;
          copy.outcome = BackupCopy::Outcome::kFound;
        }
        return copy;
      }
      if (!overwrite) {
        copy.problem = FillText(UiText("TransferLog",
                                       "バックアップ先に内容の異なる同名ファイルがあるため、"
                                       "バックアップしませんでした. [ %1 ]"),
                                {copy.path});
        return copy;
      }
      replace = true;
    }
    // Computed during the copy only when a certificate needs a digest the caller lacks. It is new
    // for each attempt, so bytes hashed in an abandoned one cannot mix in.
    std::optional<Sha256> hash;
    if (certificate_ && sha256.empty())
      hash.emplace();
    const std::error_code ec =
        CopyFileReplacing(savedPath, copy.path, &copy.id, replace, hash ? &*hash : nullptr);
    if (ec == std::errc::file_exists)
      continue;  // another import took the name meanwhile: looked at again
    if (ec) {
      copy.problem =
          FillText(UiText("TransferLog", "バックアップ先へのファイルの転送に失敗しました. [ %1 ]"),
                   {copy.path});
      return copy;
    }
    if (certificate_)
      certificate_->Add(copy.path, hash ? hash->HexValue() : sha256);
    copy.outcome = BackupCopy::Outcome::kWritten;
    return copy;
  }
  copy.problem = FillText(
      UiText("TransferLog", "バックアップ先へのファイルの転送に失敗しました. [ %1 ]"), {copy.path});
  return copy;
}

std::pair<std::string, std::string> BackupFolder::FollowRename(const std::string& savedFrom,
                                                               const std::string& savedTo) {
  // The save folder's rename has already happened, so the bytes are read under savedTo and
  // compared with the backup's old name.
  const std::string from = BackupPathOf(savedFrom), to = BackupPathOf(savedTo);
  // Only the backup of the file renamed follows it: another file of that name stays as it is.
  if (!usable_ || from.empty() || to.empty() || LookUpPath(from) == PathKind::kNone ||
      !FilesEqual(savedTo, from) || RenameNoReplace(from, to))
    return {};
  renamed_[from] = to;
  return {from, to};
}

std::string BackupFolder::Finish(std::error_code& error) {
  if (!certificate_)
    return {};
  // The certificate was built on backupDir_, so the full backup paths in renamed_ can be made
  // relative to it. After the reset, a second call returns an empty path.
  std::string path = certificate_->Finish(renamed_, error);
  certificate_.reset();
  return path;
}

}  // namespace lumidrop
