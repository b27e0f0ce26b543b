#include "base/disk_read_back.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/file_ops.h"

namespace lumidrop {
namespace {

constexpr size_t kCompareBlock = 65536;

std::error_code LastError() {
  return {errno, std::generic_category()};
}

class SystemReadBack final : public DiskReadBack {
 public:
  std::error_code OpenFromDisk(const std::string& path, UniqueFd& fd) override {
    fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
      return LastError();
    // A filesystem that cannot flush one file (some FUSE bridges, tmpfs) is flushed whole
    // before the deletion; every other error counts (EIO for writes the disk lost, EROFS for a
    // disk that has shut down after write errors).
    if (::sync_file_range(fd.get(), 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                              SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
        errno != EINVAL && errno != ENOSYS && errno != ESPIPE)
      return LastError();
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
    return {};
  }
};

}  // namespace

DiskReadBack& SystemDiskReadBack() {
  static SystemReadBack readBack;
  return readBack;
}

std::error_code CompareContents(int fdA, int fdB, bool& equal, const std::atomic<bool>* stop) {
  equal = false;
  std::vector<char> bufferA(kCompareBlock), bufferB(kCompareBlock);
  for (;;) {
    if (stop && *stop)
      return std::make_error_code(std::errc::operation_canceled);
    const ssize_t gotA = ReadBlock(fdA, bufferA.data(), kCompareBlock);
    if (gotA < 0)
      return LastError();
    const ssize_t gotB = ReadBlock(fdB, bufferB.data(), kCompareBlock);
    if (gotB < 0)
      return LastError();
    if (gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), static_cast<size_t>(gotA)))
      return {};
    if (gotA == 0) {
      equal = true;
      return {};
    }
  }
}

}  // namespace lumidrop
