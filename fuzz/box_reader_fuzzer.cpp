// The box walker on arbitrary bytes: QuickTime and ISO movies, and the stills whose EXIF block
// sits in boxes (HEIF and AVIF items, CR3), or in a container of their own (PNG, RAF, MRW, X3F).
#include <cstddef>
#include <cstdint>

#include "metadata/movie_facts.h"
#include "metadata/still_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const lumidrop::ByteSource file(std::span<const std::uint8_t>(data, size));
  lumidrop::ReadIsoMediaFacts(file);
  lumidrop::ReadHeifFacts(file);
  lumidrop::ReadCr3Facts(file);
  lumidrop::ReadPngFacts(file);
  lumidrop::ReadRafFacts(file);
  lumidrop::ReadMrwFacts(file);
  lumidrop::ReadX3fFacts(file);
  return 0;
}
