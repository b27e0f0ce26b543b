/*
 * Decides whether a copy, read back through DiskReadBack, holds what its source calls for, and
 * whether both files stayed untouched meanwhile. CheckCopy opens both, takes a write mark of each,
 * compares, and takes the marks again. The comparison is byte for byte, or by digest where the
 * copy was written with different bytes.
 */
#include "engine/verify/copy_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "base/content_digest.h"
#include "base/file_ops.h"
#include "base/unique_fd.h"

namespace lumidrop {
namespace {

// The digest of an open file's bytes; nothing when it cannot be read.
std::optional<std::uint64_t> DigestOf(int fd, const std::atomic<bool>* stop) {
  ContentDigest digest;
  std::vector<char> block(1 << 16);
  for (;;) {
    // Looked at before each 64 KiB block, so a stop waits for one read at most.
    if (stop && *stop)
      return std::nullopt;
    const ssize_t got = ReadBlock(fd, block.data(), block.size());
    if (got < 0)
      return std::nullopt;
    if (got == 0)
      return digest.Value();
    digest.Add(block.data(), static_cast<size_t>(got));
  }
}

std::optional<WriteMark> MarkOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return std::nullopt;
  return WriteMarkOf(st);
}

bool Compare(int source, int copy, const CopyToCheck& item, const std::atomic<bool>* stop) {
  if (item.writtenDigest) {
    // Turned upright: not the source's bytes; the source must still be what was turned.
    const auto written = DigestOf(copy, stop);
    // The source is read only after the copy matched and only if its digest was recorded. An
    // unreadable file yields no digest, which never equals a recorded one.
    return written && written == item.writtenDigest &&
           (!item.sourceDigest || DigestOf(source, stop) == item.sourceDigest);
  }
  bool equal = false;
  // A read error counts as not equal, just as differing bytes do.
  return !CompareContents(source, copy, equal, stop) && equal;
}

}  // namespace

WriteMark WriteMarkOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_size),
          status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec,
          status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec};
}

CopyCheck CheckCopy(DiskReadBack& readBack, const CopyToCheck& item, bool sameFile,
                    const std::atomic<bool>* stop) {
  CopyCheck check;
  // O_NOFOLLOW refuses a link as the last part of the path, and O_NONBLOCK keeps the open from
  // hanging on a pipe.
  UniqueFd in(::open(item.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!in)
    return check;
  UniqueFd copy;
  if (readBack.OpenFromDisk(item.copy, copy))
    return check;
  const auto sourceId = IdentityOfFd(in.get());
  const auto copyId = IdentityOfFd(copy.get());
  // A file compared with itself would always match and prove nothing about a second copy.
  if (!sourceId || !copyId || *sourceId == *copyId || (sameFile && !(*copyId == item.copyId)))
    return check;
  const auto sourceBefore = MarkOfFd(in.get());
  const auto copyBefore = MarkOfFd(copy.get());
  check.equal = Compare(in.get(), copy.get(), item, stop);
  // A comparison cut short looks like a mismatch, so an empty result is returned instead.
  if (stop && *stop)
    return CopyCheck{};
  const auto sourceAfter = MarkOfFd(in.get());
  const auto copyAfter = MarkOfFd(copy.get());
  // The marks enclose the whole comparison; equal may be true while steady is false, and then it
  // must not be relied on later.
  check.steady =
      sourceBefore && copyBefore && sourceBefore == sourceAfter && copyBefore == copyAfter;
  if (check.steady) {
    check.source = *sourceAfter;
    check.copy = *copyAfter;
  }
  return check;
}

}  // namespace lumidrop
