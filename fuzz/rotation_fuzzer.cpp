// The lossless transformation on arbitrary bytes, with the orientation in the first byte.
#include <cstddef>
#include <cstdint>

#include "turn/jpeg_rotation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const auto result =
      lumidrop::TransformJpeg(data[0] % 10, std::span<const unsigned char>(data + 1, size - 1));
  // The result, its EXIF made upright, is read again: a damaged source may give a result that
  // the library cannot read back, but reading it must never go wrong.
  if (result.status == lumidrop::JpegTransform::kTransformed)
    lumidrop::TransformJpeg(1, result.jpeg);
  return 0;
}
