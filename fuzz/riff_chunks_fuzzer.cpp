// The RIFF chunk walker on arbitrary bytes: AVI headers and WebP's EXIF chunk.
#include <cstddef>
#include <cstdint>

#include "metadata/movie_facts.h"
#include "metadata/still_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const lumidrop::ByteSource file(std::span<const std::uint8_t>(data, size));
  lumidrop::ReadAviFacts(file);
  lumidrop::ReadWebpFacts(file);
  return 0;
}
