// What the import reads of one file, through its one entry point: the kind by signature, the
// quick EXIF scan, the kind's own reader, and libexiv2 in its walled-off helper for the rarer
// stills (the helper's limits and watchdog included).
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "base/file_ops.h"
#include "metadata/capture_facts.h"
#include "metadata/file_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const int fd = ::memfd_create("capture-facts", MFD_CLOEXEC);
  if (fd < 0)
    return 0;
  if (!lumidrop::WriteAll(fd, data, size)) {
    struct stat status;
    if (::fstat(fd, &status) == 0)
      lumidrop::ReadCaptureFacts(fd, status);
  }
  ::close(fd);
  return 0;
}
