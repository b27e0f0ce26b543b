// The TIFF and JPEG walkers on arbitrary bytes: as a JPEG (its segments walked to the EXIF block
// and the frame header, stray bytes left out, the end of its first picture found) and as a
// TIFF or TIFF-based RAW file.
#include <cstddef>
#include <cstdint>

#include "formats/jpeg_segments.h"
#include "metadata/tiff_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const lumidrop::ByteSource file(bytes);
  lumidrop::ReadJpegExifFacts(file);
  lumidrop::ReadTiffFacts(file, 0, size);
  lumidrop::ReadJpegFrame(file);
  lumidrop::WithoutStrayBytes(bytes);
  lumidrop::JpegImageEnd(bytes);
  return 0;
}
