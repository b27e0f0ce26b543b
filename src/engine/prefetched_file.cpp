/*
 * Opens one source file ahead of its commit, reads its capture facts and, where it is to be
 * turned, transforms its JPEG; also estimates beforehand the memory this takes.
 */
#include "engine/prefetched_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace lumidrop {

void PrefetchFile(PrefetchedFile& file, const std::string& path, const struct stat& status,
                  bool autoRotate) {
  if (!file.fd)
    file.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!file.fd)
    return;
  file.status = status;
  file.facts = ReadCaptureFacts(file.fd.get(), status);
  // A missing orientation counts as 1, which TurnsUpright rejects, so such a file gets its facts
  // only.
  const unsigned orientation = file.facts.orientation.value_or(1);
  if (!autoRotate || !file.facts.time || !TurnsUpright(orientation))
    return;
  file.turned =
      TransformJpegFile(orientation, file.fd.get(), static_cast<std::uint64_t>(status.st_size));
  // Set whatever the transform's outcome: readers must still check turned.status before using
  // turned.jpeg.
  file.turnPrepared = true;
}

std::uint64_t WeighPrefetch(int fd, const struct stat& status, bool autoRotate) {
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (!autoRotate || !MayReadForTurn(size))
    return kExifHeadSize;
  const auto frame = ReadJpegFrame(ByteSource(fd, size));
  if (!frame)
    return kExifHeadSize;
  // The orientation is not known yet: weighed as the turn that takes most.
  const std::uint64_t turn = TurnMemory(*frame, size, 6);
  // A turn exactly at the budget keeps its full weight; one byte more weighs only as the head.
  return turn > kTurnMemoryBudget ? kExifHeadSize : turn;
}

}  // namespace lumidrop
