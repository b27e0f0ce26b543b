#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "metadata/destination_names.h"
#include "turn/jpeg_rotation.h"

namespace lumidrop {

// What is read ahead of one source file, on a codec thread, before the run commits it: the
// file stays open, so that one open serves the naming and the copy.
struct PrefetchedFile {
  UniqueFd fd;  // the open source; not open when it could not be opened
  struct stat status {};
  CaptureFacts facts;
  bool turnPrepared = false;  // a picture to turn: read whole and transformed
  JpegTransform turned;
  // For the certificate of the run: the SHA-256 of the source's bytes as read ahead, and of
  // its turned picture; empty when not asked for or not read.
  std::string sourceSha256, turnedSha256;
  // The source's digest, where it is made by a task of its own beside the copy: valid while
  // that task may still write sourceSha256 (see DigestSource).
  std::shared_future<void> digesting;

  // Waits until sourceSha256 holds what the digest task made of it (nothing to wait for when
  // there is none).
  void WaitForDigest() const {
    if (digesting.valid())
      digesting.wait();
  }
};

// Whether a picture of this orientation is turned when auto-rotation is on.
inline bool TurnsUpright(unsigned orientation) {
  return orientation != 1 && orientation <= 8;
}

// The memory the codec threads' work on one file read ahead may take at most: the head, or for
// a picture that may be turned the whole turn (TurnMemory). The files read ahead at once weigh
// no more than kReadAheadBudget together (one file alone may always go).
inline constexpr std::uint64_t kReadAheadBudget = kTurnMemoryBudget;
std::uint64_t WeighPrefetch(int fd, const struct stat& status, bool autoRotate);

// The largest file whose bytes are digested ahead, on a codec thread; a larger one is digested
// by its copy.
inline constexpr std::uint64_t kDigestAheadLimit = 256ull << 20;

// Opens the file (unless file.fd is open already) and reads what naming needs; with auto-rotation
// on, a picture to turn is read whole and transformed as well; with digest, the file's bytes
// (and those of its turned picture) are digested here, on the codec thread, so that the copy
// goes on in the kernel: the source is still read from its card only once. With digestSource
// false the source's own bytes are left to DigestSource, run beside it.
void PrefetchFile(PrefetchedFile& file, const std::string& path, const struct stat& status,
                  bool autoRotate, bool digest = false, bool digestSource = true);

// The SHA-256 of the open source's bytes (pread: its offset untouched, so that it may run while
// the run copies the same file) into file.sourceSha256; nothing for a file larger than
// kDigestAheadLimit or one that cannot be read to its size.
void DigestSource(PrefetchedFile& file);

}  // namespace lumidrop
