#pragma once

#include <cstdint>

#include "metadata/capture_facts.h"
#include "metadata/file_bytes.h"

namespace lumidrop {

// The capture facts of a TIFF structure that lies in file from tiffStart (its byte-order mark)
// to tiffEnd: Make, Model and Orientation of IFD0; DateTimeOriginal, else DateTimeDigitized,
// of the Exif IFD (or of IFD0, where TIFF/EP puts them). Every read is bounded by the
// structure; a damaged structure gives what could be read.
CaptureFacts ReadTiffFacts(const FileBytes& file, std::uint64_t tiffStart, std::uint64_t tiffEnd);

// The same for the EXIF block of a JPEG, wherever its APP1 segment stands among the leading
// segments (only their heads are read on the way).
CaptureFacts ReadJpegExifFacts(const FileBytes& file);

}  // namespace lumidrop
