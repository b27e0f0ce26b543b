// The EXIF structure reader on arbitrary bytes: as a JPEG (its segments walked to the EXIF
// block) and as a TIFF or TIFF-based RAW file.
#include <cstddef>
#include <cstdint>

#include "metadata/tiff_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const lumidrop::FileBytes file(std::span<const std::uint8_t>(data, size));
  lumidrop::ReadJpegExifFacts(file);
  lumidrop::ReadTiffFacts(file, 0, size);
  return 0;
}
