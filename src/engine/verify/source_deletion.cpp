#include "engine/verify/source_deletion.h"

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/disk_read_back.h"
#include "base/file_ops.h"
#include "base/text_translation.h"
#include "base/unique_fd.h"
#include "engine/run/transfer_filter.h"
#include "engine/verify/copy_check.h"

namespace lumidrop {
namespace {

// Makes sure that what the run wrote is on the disk before its only other copy goes. Returns
// the disks that failed to write it out (a failing or thin-provisioned disk reports its lost
// writes here, once): none of their copies can be trusted.
std::set<dev_t> FlushDestinations(TransferJob& job) {
  std::set<dev_t> flushed, failed;
  std::vector<std::string> folders = job.DestFolders;
  if (job.Ledger.Backup)
    folders.insert(folders.end(), job.Ledger.Backup->Folders().begin(),
                   job.Ledger.Backup->Folders().end());
  for (const std::string& folder : folders) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !flushed.insert(st.st_dev).second)
      continue;
    if (::syncfs(fd.get()) != 0 && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      failed.insert(st.st_dev);
      job.Log.Append(FillText(
          UiText("TransferLog", "転送先のディスクへの書き込みに失敗しました. [ %1 ]"), {folder}));
    }
  }
  return failed;
}

// Where the copy is now: a later collision may have given it a numbered name.
std::string CurrentCopyPath(const TransferJob& job, const TransferJob::CopyRecord& record) {
  std::string path = record.copyPath;
  for (size_t hop = 0; hop <= job.Ledger.RenamedCopies.size(); ++hop) {
    if (IdentityOf(path) == record.copyId)
      return path;
    const auto renamed = job.Ledger.RenamedCopies.find(path);
    if (renamed == job.Ledger.RenamedCopies.end())
      break;
    path = renamed->second;
  }
  return record.copyPath;
}

// Whether the copy, read back from the medium, holds the bytes of the source, and is another
// file than the source: as the run's read-back found it, where neither file was written since,
// else read back now.
bool CopyReadsBackEqual(TransferJob& job, const std::string& source, const std::string& copyPath,
                        const FileId& copyId, const TransferJob::CopyRecord& record,
                        const struct stat& sourceStatus) {
  if (job.Ledger.Verifier) {
    struct stat copyStatus;
    const auto ahead = job.Ledger.Verifier->Found(source, copyId);
    if (ahead && ahead->equal && ahead->source == WriteMarkOf(sourceStatus) &&
        ::stat(copyPath.c_str(), &copyStatus) == 0 && ahead->copy == WriteMarkOf(copyStatus) &&
        IdentityOf(copyPath, copyStatus) == copyId)
      return true;
  }
  DiskReadBack& readBack = job.ReadBack ? *job.ReadBack : SystemDiskReadBack();
  return CheckCopy(readBack, {source, copyPath, copyId, record.writtenDigest, record.sourceDigest},
                   false)
      .equal;
}

// Both copies of a source (where the run made a second in the backup folder) read back equal,
// on disks that wrote everything out.
bool CopiesReadBackEqual(TransferJob& job, const std::string& source,
                         const TransferJob::CopyRecord& record, const struct stat& sourceStatus,
                         const std::set<dev_t>& failedDisks) {
  if (failedDisks.count(record.copyId.device) ||
      !CopyReadsBackEqual(job, source, CurrentCopyPath(job, record), record.copyId, record,
                          sourceStatus))
    return false;
  return record.backupPath.empty() || (!failedDisks.count(record.backupId.device) &&
                                       CopyReadsBackEqual(job, source, record.backupPath,
                                                          record.backupId, record, sourceStatus));
}

// What the deletion finds of a source the run copied.
enum class SourceState {
  kUnchanged,  // still the file that was copied: to delete once its copy reads back equal
  kChanged,    // replaced, changed or no longer a plain file since: it stays, it is not ours
  kGone,       // no longer there or no longer readable (a card pulled out): it cannot be deleted
};

SourceState StateOf(const std::string& path, const TransferJob::CopyRecord& record,
                    struct stat& st) {
  if (::lstat(path.c_str(), &st) != 0)
    return SourceState::kGone;
  if (!S_ISREG(st.st_mode))
    return SourceState::kChanged;
  const TransferJob::SourceMark now{static_cast<std::uint64_t>(st.st_size),
                                    st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  return now == record.mark ? SourceState::kUnchanged : SourceState::kChanged;
}

bool IsBelow(const std::string& path, const std::string& folder) {
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

// What may become of one source, looked at once before anything of its shot is deleted.
enum class Verdict {
  kDelete,      // unchanged, and its copy reads back equal
  kChanged,     // not ours any more: left alone without a word
  kGone,        // cannot be deleted (a card pulled out)
  kUnverified,  // its copy cannot be confirmed
  kNotCopied,   // the run has no safe copy of it (failed, skipped, or left below the size)
};

class DeletionVerdicts {
 public:
  DeletionVerdicts(TransferJob& job, const std::string& folder, const std::set<dev_t>& failedDisks)
      : job_(job), folder_(folder), failedDisks_(failedDisks) {}

  Verdict Of(const std::string& path) {
    if (const auto known = verdicts_.find(path); known != verdicts_.end())
      return known->second;
    return verdicts_[path] = Judge(path);
  }

  // Whether every file of the path's shot may go: a shot leaves the card whole or not at all.
  bool WholeShotMayGo(const std::string& path) {
    const auto shot = job_.Ledger.ShotMembers.find(path);
    if (shot == job_.Ledger.ShotMembers.end())
      return true;
    for (const std::string& member : shot->second)
      if (member != path && Of(member) != Verdict::kDelete)
        return false;
    return true;
  }

 private:
  Verdict Judge(const std::string& path) {
    const auto remembered = job_.Ledger.SafeToDelete.find(path);
    if (remembered == job_.Ledger.SafeToDelete.end() || !IsBelow(path, folder_))
      return Verdict::kNotCopied;
    const TransferJob::CopyRecord& record = remembered->second;
    struct stat status;
    switch (StateOf(path, record, status)) {
      case SourceState::kChanged:
        return Verdict::kChanged;
      case SourceState::kGone:
        return Verdict::kGone;
      case SourceState::kUnchanged:
        break;
    }
    if (!CopiesReadBackEqual(job_, path, record, status, failedDisks_))
      return Verdict::kUnverified;
    return Verdict::kDelete;
  }

  TransferJob& job_;
  const std::string& folder_;
  const std::set<dev_t>& failedDisks_;
  std::unordered_map<std::string, Verdict> verdicts_;
};

// Deletes the sources below folder in the order the run copied them.
int DeleteInCopyOrder(TransferJob& job, const std::string& folder,
                      const std::set<dev_t>& failedDisks) {
  int count = 0;
  DeletionVerdicts verdicts(job, folder, failedDisks);
  for (const std::string& path : job.Ledger.SafeToDeleteOrder) {
    if (job.Progress.DeletionStopped)
      break;
    // Forgotten since (its copy was replaced), or from another folder than the one asked for.
    if (!job.Ledger.SafeToDelete.count(path) || !IsBelow(path, folder) ||
        !MatchesTransferExtension(job.Params.Exts, path.substr(path.rfind('/') + 1)))
      continue;
    if (job.StopRequested && job.StopRequested()) {
      job.Log.Append(UiText("TransferLog", "処理がキャンセルされました."));
      job.Progress.DeletionStopped = 1;
      break;
    }
    const Verdict verdict = verdicts.Of(path);
    if (verdict == Verdict::kChanged)
      continue;
    job.Log.Append(FillText(UiText("TransferLog", "ファイルの削除  %1"), {path}));
    if (verdict == Verdict::kGone) {
      job.Log.Append(UiText("TransferLog", "ファイルの削除に失敗しました."));
      ++job.Progress.DeletionFailedCount;
      continue;
    }
    if (verdict == Verdict::kUnverified) {
      job.Log.Append(
          UiText("TransferLog", "転送先のファイルを確認できないため、削除しませんでした."));
      ++job.Progress.KeptUnverifiedCount;
      continue;
    }
    if (!verdicts.WholeShotMayGo(path)) {
      // Not a failure of its own: the file that holds the shot back has its own line (and
      // counts where it failed); one skipped by choice or left below the size fails nothing.
      job.Log.Append(UiText(
          "TransferLog", "同じ撮影の他のファイルが転送先で確認できないため、削除しませんでした."));
      continue;
    }
    // Its copy read back equal: the ledger notes when.
    if (job.Imports) {
      const TransferJob::SourceMark& mark = job.Ledger.SafeToDelete.at(path).mark;
      if (!job.Imports->MarkVerified(job.Card.id, CardRelativePath(job.Card, path), mark.size,
                                     mark.writeTimeNs, std::time(nullptr))) {
        // Not waited for again at every file: the deletion goes on without the ledger.
        job.Log.Append(FillText(UiText("TransferLog", "取り込みの記録を書き込めませんでした. (%1)"),
                                {job.Imports->LastError()}));
        job.Imports = nullptr;
      }
    }
    const bool removed = job.RemoveSource ? job.RemoveSource(path) : ::unlink(path.c_str()) == 0;
    if (removed) {
      job.Log.Append(UiText("TransferLog", "ファイルを削除しました."));
      ++count;
    } else {
      job.Log.Append(UiText("TransferLog", "ファイルの削除に失敗しました."));
      ++job.Progress.DeletionFailedCount;
    }
  }
  return count;
}

}  // namespace

int DeleteSourceFiles(TransferJob& job, const std::string& folder) {
  job.Progress.DeletionStopped = 0;
  job.Progress.DeletionFailedCount = 0;
  // What the run's read-back has in hand is finished first: the disks are flushed after it.
  if (job.Ledger.Verifier)
    job.Ledger.Verifier->Drain();
  const std::set<dev_t> failedDisks = FlushDestinations(job);
  return DeleteInCopyOrder(job, folder, failedDisks);
}

}  // namespace lumidrop
