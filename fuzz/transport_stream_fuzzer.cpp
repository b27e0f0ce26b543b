// The transport stream and H.264 walkers on arbitrary bytes: an AVCHD movie's tables, its video
// packets and the SEI user data that holds its date; the bytes also as a bare H.264 stream.
#include <cstddef>
#include <cstdint>

#include "formats/h264_units.h"
#include "metadata/avchd_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  lumidrop::ReadAvchdFacts(lumidrop::ByteSource(bytes));
  static constexpr std::uint8_t kSei[] = {lumidrop::kSeiUnitType};
  lumidrop::ForEachNalUnit(bytes, kSei, [](std::uint8_t, std::span<const std::uint8_t> sei) {
    lumidrop::ForEachSeiMessage(sei, [](unsigned, std::span<const std::uint8_t>) { return false; });
    return false;
  });
  return 0;
}
