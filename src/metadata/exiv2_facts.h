#pragma once

#include "metadata/capture_facts.h"

namespace lumidrop {

// The capture facts of a still format that libexiv2 reads (HEIC, HEIF, AVIF, CR3, RAF, CRW,
// X3F, WebP, PNG and others) from an open file: EXIF DateTimeOriginal, else
// DateTimeDigitized, else XMP's; Make and Model. Whatever the library throws at a damaged file
// is caught here: it gives no facts, never a crash.
CaptureFacts ReadExiv2Facts(int fd);

}  // namespace lumidrop
