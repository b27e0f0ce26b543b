// The JPEG segment walker on arbitrary bytes: the EXIF blocks and the frame header found on the
// way to the picture data, stray bytes left out, the end of the first picture and what its scans
// cost, which must agree on where it ends.
#include <cstddef>
#include <cstdint>

#include "formats/jpeg_segments.h"
#include "metadata/tiff_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const lumidrop::ByteSource file(bytes);
  lumidrop::ReadJpegExifFacts(file);
  lumidrop::FindExifBlocks(file);
  lumidrop::ReadJpegFrame(file);
  lumidrop::WithoutStrayBytes(bytes);
  const auto end = lumidrop::JpegImageEnd(bytes);
  const auto scans = lumidrop::ReadJpegScanCost(bytes);
  if (scans && (!end || *end != scans->end))
    __builtin_trap();
  return 0;
}
