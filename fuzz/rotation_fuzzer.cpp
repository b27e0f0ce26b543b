// The lossless transformation on arbitrary bytes, with the orientation in the first byte.
#include <cstddef>
#include <cstdint>

#include "engine/jpeg_rotation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const auto result =
      lumidrop::TransformJpeg(data[0] % 10, std::span<const unsigned char>(data + 1, size - 1));
  // A result is itself a JPEG the library reads again.
  if (result.status == lumidrop::JpegTransform::kTransformed &&
      lumidrop::TransformJpeg(1, result.jpeg).status != lumidrop::JpegTransform::kTransformed)
    __builtin_trap();
  return 0;
}
