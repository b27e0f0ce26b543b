#include "engine/prefetched_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lumidrop {
namespace {

bool ReadWhole(int fd, std::uint64_t size, std::vector<unsigned char>& data) {
  data.resize(size);
  size_t filled = 0;
  while (filled < data.size()) {
    const ssize_t got =
        ::pread(fd, data.data() + filled, data.size() - filled, static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    filled += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

void PrefetchFile(PrefetchedFile& file, const std::string& path, const struct stat& status,
                  bool autoRotate) {
  file.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.fd)
    return;
  file.status = status;
  file.facts = ReadSourceFacts(file.fd.get(), status);
  if (!autoRotate || !file.facts.Time || !TurnsUpright(file.facts.Info.Orientation))
    return;
  std::vector<unsigned char> bytes;
  if (!ReadWhole(file.fd.get(), static_cast<std::uint64_t>(status.st_size), bytes))
    return;  // the run turns it itself and reports what fails
  file.turned = TransformJpeg(file.facts.Info.Orientation, bytes);
  if (file.turned.status == JpegTransform::kImperfect)
    file.source = std::move(bytes);
  file.turnPrepared = true;
}

}  // namespace lumidrop
