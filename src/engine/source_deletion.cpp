/*
 * Deletes source files after a run, walking subfolders and removing only those whose current size
 * and write time equal the mark kept in the job. Destinations are flushed before the first
 * deletion, and the job's log receives the outcome of each attempt.
 */
#include "engine/source_deletion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "engine/transfer_filter.h"
#include "platform/folder_listing.h"
#include "platform/unique_fd.h"

namespace lumidrop {
namespace {

// Makes sure that what the run wrote is on the disk before its only other copy goes.
void FlushDestinations(const TransferJob& job) {
  // One syncfs covers a whole filesystem, so folders are grouped by device number: three folders
  // on one disk cause one flush.
  std::set<dev_t> flushed;
  for (const std::string& folder : job.DestFolders) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !flushed.insert(st.st_dev).second)
      continue;
    ::syncfs(fd.get());
  }
}

bool MayDelete(const TransferJob& job, const std::string& path, const std::string& name) {
  if (!MatchesTransferExtension(job.Params.Exts, name))
    return false;
  const auto remembered = job.SafeToDelete.find(path);
  if (remembered == job.SafeToDelete.end())
    return false;
  // Read anew for each file: one that is gone, or has a new size or write time, stays out of the
  // deletion.
  const auto now = ReadSourceMark(path);
  return now && *now == remembered->second;
}

int DeleteUnder(TransferJob& job, const std::string& folder) {
  FolderListing listing(folder);
  int count = 0;
  FolderListing::Entry entry;
  while (listing.Next(entry)) {
    const std::string path = JoinPath(folder, entry.name);
    if (entry.isFolder) {
      if (entry.name[0] != '.')
        count += DeleteUnder(job, path);
      continue;
    }
    // Files below the minimum size were never handled, so they are not in the list either.
    if (!MayDelete(job, path, entry.name))
      continue;
    job.Log.Append("ファイルの削除  " + path);
    if (::unlink(path.c_str()) == 0) {
      job.Log.Append("ファイルを削除しました.");
      ++count;
    } else {
      job.Log.Append("ファイルの削除に失敗しました.");
    }
  }
  return count;
}

}  // namespace

std::optional<TransferJob::SourceMark> ReadSourceMark(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  // Whole nanoseconds, as the run computes its marks, since the two are compared for equality: 5 s
  // and 20 ns give 5000000020.
  return TransferJob::SourceMark{static_cast<std::uint64_t>(st.st_size),
                                 st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

int DeleteSourceFiles(TransferJob& job, const std::string& folder) {
  FlushDestinations(job);
  return DeleteUnder(job, folder);
}

}  // namespace lumidrop
