#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "base/disk_read_back.h"
#include "base/file_identity.h"

namespace lumidrop {

// What tells that a file was not written since it was looked at: its size and its
// modification and change times (the change time moves with any write, and with any attempt to
// put the other times back).
struct WriteMark {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const WriteMark&) const = default;
};

WriteMark WriteMarkOf(const struct stat& status);

// A copy to read back from its medium and compare with the source it was made from.
struct CopyToCheck {
  std::string source;
  std::string copy;
  FileId copyId;
  // For a copy whose bytes differ from the source's (turned upright): the digest of the bytes
  // written, which the copy must hold, and of the source's bytes when they were turned, which
  // the source must still hold.
  std::optional<std::uint64_t> writtenDigest;
  std::optional<std::uint64_t> sourceDigest;
};

// What a read-back found.
struct CopyCheck {
  bool equal = false;  // the copy read back from its medium holds what it must
  // Both files were left alone while they were compared, and how they were then: a later look
  // that finds them so may trust the comparison.
  bool steady = false;
  WriteMark source, copy;
};

// Reads the copy back through readBack (from the medium, not the page cache) and compares it
// with its source. With sameFile, the copy opened must be the file item.copyId names (the
// name may since have gone to another file).
// stop, when given and set, ends the read-back early (nothing found).
CopyCheck CheckCopy(DiskReadBack& readBack, const CopyToCheck& item, bool sameFile,
                    const std::atomic<bool>* stop = nullptr);

}  // namespace lumidrop
