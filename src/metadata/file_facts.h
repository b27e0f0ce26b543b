#pragma once

#include <sys/stat.h>

#include "metadata/capture_facts.h"

namespace lumidrop {

// The capture facts of an open file, whose status is given: the one entry point. Its head is
// read once: its kind by signature and the quick EXIF scan of its first bytes (date, maker,
// model, orientation); where that has no date or no names, the one reader its kind has: the
// EXIF structure of a JPEG, TIFF or RAW file or of the EXIF block inside a HEIF, CR3, WebP,
// PNG, RAF, MRW or X3F container; the boxes of a movie, the chunks of an AVI; else libexiv2, in
// its own walled-off process (see library_facts.h). Without any, the time is the file's write
// time (TimeSource::kFileTime). Only a JPEG keeps an orientation. Never throws; a damaged or
// hostile file gives what could be read.
CaptureFacts ReadCaptureFacts(int fd, const struct stat& status);

// The facts of a still read through its own structure, not the quick scan, so that the zone it
// notes is found: EXIF OffsetTimeOriginal as offsetMinutes, a GPS fix as utcSeconds. Empty for
// movies and for the kinds that never note one.
CaptureFacts ReadStillZoneFacts(int fd, const struct stat& status);

}  // namespace lumidrop
