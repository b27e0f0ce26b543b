#pragma once

#include <atomic>
#include <string>
#include <system_error>

#include "base/unique_fd.h"

namespace lumidrop {

// Opens a file so that what is read next comes from the medium, not from the page cache: the
// file's data are written out (sync_file_range, which waits for the data alone; the disk is
// flushed whole before any source goes) and dropped from the cache (posix_fadvise DONTNEED)
// first. Every copy is read back through it before its source is deleted.
class DiskReadBack {
 public:
  virtual ~DiskReadBack() = default;
  // An open descriptor in fd; an error when the file cannot be opened or written out.
  [[nodiscard]] virtual std::error_code OpenFromDisk(const std::string& path, UniqueFd& fd) = 0;
};

// The read-back of the running system.
DiskReadBack& SystemDiskReadBack();

// Whether two open files hold the same bytes, read in step from their current offsets to the
// end; an error when either cannot be read. stop, when given and set, ends the comparison early
// (operation_canceled).
[[nodiscard]] std::error_code CompareContents(int fdA, int fdB, bool& equal,
                                              const std::atomic<bool>* stop = nullptr);

}  // namespace lumidrop
