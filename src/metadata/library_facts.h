#pragma once

#include <string>
#include <string_view>

#include "metadata/capture_facts.h"

namespace lumidrop {

// The capture facts of a rarer still (CRW, JPEG 2000, PSD, a RAW file whose dates lie where the
// own readers do not look) as libexiv2 reads them: EXIF DateTimeOriginal, else
// DateTimeDigitized, else XMP's dates; Make and Model. libexiv2 never runs in this process: the
// file goes to the helper program lumidrop-still-reader, one long-lived process per program,
// which runs with limits on its memory, CPU time and stack and is watched for a few seconds per
// file. A file that makes the helper fail, die or hang gives no facts (the helper is then
// replaced for the next file).
CaptureFacts ReadLibraryFacts(int fd);

// The helper's reply for these facts, and the facts of a reply (time, maker and model only).
std::string EncodeLibraryFacts(const CaptureFacts& facts);
CaptureFacts DecodeLibraryFacts(std::string_view reply);

// Where the helper program is: beside the running program, else in libexec/lumidrop/ beside its
// bin/ folder (as installed), else in the build tree this was built in.
std::string StillReaderProgram();

}  // namespace lumidrop
