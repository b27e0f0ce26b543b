#pragma once

#include <cstdint>

#include "formats/byte_reader.h"
#include "metadata/capture_facts.h"

namespace lumidrop {

// The capture facts of a TIFF structure that lies in file from tiffStart (its byte-order mark)
// to tiffEnd: Make, Model and Orientation of IFD0; DateTimeOriginal, else DateTimeDigitized,
// of the Exif IFD (or of IFD0, where TIFF/EP and CR3's second block put them). Every read is
// bounded by the structure; a damaged structure gives what could be read.
CaptureFacts ReadTiffFacts(const ByteSource& file, std::uint64_t tiffStart, std::uint64_t tiffEnd);

// The same for the EXIF block of a JPEG, wherever its APP1 segment stands among the segments
// before the picture data (only their heads are read on the way).
CaptureFacts ReadJpegExifFacts(const ByteSource& file);

// Where the TIFF structure of an EXIF block starts, for blocks that may or may not begin with
// "Exif\0\0" (WebP's and HEIF's writers differ): at, or at + 6.
std::uint64_t SkipExifMark(const ByteSource& file, std::uint64_t at, std::uint64_t end);

}  // namespace lumidrop
