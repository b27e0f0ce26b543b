// The IPTC-IIM and Photoshop resource walkers on arbitrary bytes: as a JPEG (its APP13 segment
// among the stills' dates), as resources and as a bare IIM block.
#include <cstddef>
#include <cstdint>

#include "formats/iptc_records.h"
#include "metadata/iptc_dates.h"
#include "metadata/tiff_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const lumidrop::ByteSource source(std::span<const std::uint8_t>(data, size));
  lumidrop::ReadJpegExifFacts(source);
  const lumidrop::ByteReader bytes(source, lumidrop::ByteOrder::kBig);
  if (const auto block = lumidrop::FindIptcResource(bytes))
    lumidrop::IptcCaptureTime(*block);
  lumidrop::IptcCaptureTime(bytes);
  return 0;
}
