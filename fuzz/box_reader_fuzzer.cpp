// The movie readers on arbitrary bytes: QuickTime and ISO boxes, AVI chunks.
#include <cstddef>
#include <cstdint>

#include "metadata/movie_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const lumidrop::FileBytes file(std::span<const std::uint8_t>(data, size));
  lumidrop::ReadIsoMediaFacts(file);
  lumidrop::ReadAviFacts(file);
  return 0;
}
