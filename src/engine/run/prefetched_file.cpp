#include "engine/run/prefetched_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "base/file_ops.h"
#include "base/sha256.h"
#include "metadata/file_facts.h"

namespace lumidrop {

namespace {

// The SHA-256 of an open file's bytes, read with pread (its offset stays at the start for the
// copy); empty when it cannot be read to its size.
std::string DigestOf(int fd, std::uint64_t size) {
  Sha256 digest;
  std::vector<unsigned char> buffer(256u << 10);
  std::uint64_t at = 0;
  while (at < size) {
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
    const size_t got = ReadAt(fd, buffer.data(), want, at);
    if (got != want)
      return {};
    digest.Add(buffer.data(), got);
    at += got;
  }
  // A file that grew is copied to its new end: not what was digested.
  unsigned char beyond = 0;
  if (ReadAt(fd, &beyond, 1, size) != 0)
    return {};
  return digest.HexValue();
}

}  // namespace

void DigestSource(PrefetchedFile& file) {
  // A larger file (a movie) is digested by the copy itself as it reads it: read ahead whole, it
  // might leave the page cache before the copy and be read from the card twice.
  const auto size = static_cast<std::uint64_t>(file.status.st_size);
  if (file.fd && S_ISREG(file.status.st_mode) && size <= kDigestAheadLimit)
    file.sourceSha256 = DigestOf(file.fd.get(), size);
}

void PrefetchFile(PrefetchedFile& file, const std::string& path, const struct stat& status,
                  bool autoRotate, bool digest, bool digestSource) {
  if (!file.fd) {
    // Without waiting (a pipe named like a picture would hold the thread for good), and only
    // a regular file.
    file.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat opened {};
    if (file.fd && (::fstat(file.fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)))
      file.fd = UniqueFd();
    file.status = status;
  }
  if (!file.fd)
    return;
  file.facts = ReadCaptureFacts(file.fd.get(), status);
  const unsigned orientation = file.facts.orientation.value_or(1);
  if (autoRotate && file.facts.time && TurnsUpright(orientation)) {
    file.turned =
        TransformJpegFile(orientation, file.fd.get(), static_cast<std::uint64_t>(status.st_size));
    file.turnPrepared = true;
    if (digest && file.turned.status == JpegTransform::kTransformed) {
      Sha256 turned;
      turned.Add(file.turned.jpeg.data(), file.turned.jpeg.size());
      file.turnedSha256 = turned.HexValue();
    }
  }
  if (digest && digestSource)
    DigestSource(file);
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
  return turn > kTurnMemoryBudget ? kExifHeadSize : turn;
}

}  // namespace lumidrop
