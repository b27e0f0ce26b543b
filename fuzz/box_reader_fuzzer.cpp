// The box and chunk walkers on arbitrary bytes: QuickTime and ISO movies, AVI, and the stills
// whose EXIF block sits in a container (HEIF and AVIF, CR3, WebP, PNG, RAF, MRW).
#include <cstddef>
#include <cstdint>

#include "metadata/movie_facts.h"
#include "metadata/still_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const lumidrop::ByteSource file(std::span<const std::uint8_t>(data, size));
  lumidrop::ReadIsoMediaFacts(file);
  lumidrop::ReadAviFacts(file);
  lumidrop::ReadHeifFacts(file);
  lumidrop::ReadCr3Facts(file);
  lumidrop::ReadWebpFacts(file);
  lumidrop::ReadPngFacts(file);
  lumidrop::ReadRafFacts(file);
  lumidrop::ReadMrwFacts(file);
  return 0;
}
