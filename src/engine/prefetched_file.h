#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/jpeg_rotation.h"
#include "metadata/destination_names.h"
#include "platform/unique_fd.h"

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

// Opens the file (unless file.fd is open already) and reads what naming needs; with auto-rotation
// on, a picture to turn is read whole and transformed as well; with digest, the file's bytes
// (and those of its turned picture) are digested here, on the codec thread, so that the copy
// goes on in the kernel: the source is still read from its card only once.
void PrefetchFile(PrefetchedFile& file, const std::string& path, const struct stat& status,
                  bool autoRotate, bool digest = false);

}  // namespace lumidrop
