#include "engine/prefetched_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_ops.h"

namespace lumidrop {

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
  if (!ReadWholeFile(file.fd.get(), static_cast<std::uint64_t>(status.st_size), bytes))
    return;  // the run turns it itself and reports what fails
  file.turned = TransformJpeg(file.facts.Info.Orientation, bytes);
  if (file.turned.status == JpegTransform::kImperfect)
    file.source = std::move(bytes);
  file.turnPrepared = true;
}

}  // namespace lumidrop
