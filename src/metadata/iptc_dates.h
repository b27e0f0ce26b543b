#pragma once

#include <optional>

#include "formats/byte_reader.h"
#include "metadata/zoned_time.h"

namespace lumidrop {

// The shooting time of an IPTC-IIM block: DateCreated (2:55, "CCYYMMDD") with TimeCreated
// (2:60, "HHMMSS±HHMM"; midnight without it), local time as written with the offset it
// names. Nothing without a DateCreated that is a capture date.
std::optional<ZonedTime> IptcCaptureTime(const ByteReader& block);

}  // namespace lumidrop
