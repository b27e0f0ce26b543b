// The TIFF walker on arbitrary bytes: a TIFF or TIFF-based RAW file's capture facts, and the
// in-place edit of a turned picture's EXIF block (which walks the same directories).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/tiff_structure.h"
#include "metadata/tiff_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const lumidrop::ByteSource file(std::span<const std::uint8_t>(data, size));
  lumidrop::ReadTiffFacts(file, 0, size);
  std::vector<unsigned char> bytes(data, data + size);
  lumidrop::TiffEditor tiff(bytes.data(), bytes.size());
  std::uint32_t ifd = 0;
  if (tiff.ReadHeader(ifd)) {
    // The chain of directories, as far as it goes without looping.
    for (int hops = 0; ifd != 0 && hops < 16; ++hops)
      ifd = tiff.WalkIfd(
          ifd, [&](std::uint16_t, std::uint16_t type, std::uint32_t count, std::uint64_t entry) {
            tiff.Ascii(count, entry);
            if (count == 1)
              tiff.WriteNumber(type, entry, 1);
          });
  }
  return 0;
}
