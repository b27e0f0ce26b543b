#pragma once

#include <optional>

#include "formats/byte_reader.h"
#include "metadata/capture_facts.h"

namespace lumidrop {

// The capture facts of a QuickTime or ISO movie (MOV, MP4, M4V, 3GP, 3G2), read box by box with
// bounded reads, whatever its size and wherever its movie box stands: Apple's
// com.apple.quicktime.creationdate first (its local part is the local shooting time), else the
// movie header's creation time, UTC since 1904, as local time of this machine; a zero time is
// none. Maker and model from Apple's keys or the user data (©mak, ©mod).
CaptureFacts ReadIsoMediaFacts(const ByteSource& file);

// The capture facts of an AVI: the date of its IDIT chunk ("2005:08:17 11:42:43" or
// "THU OCT 22 14:33:54 2009").
CaptureFacts ReadAviFacts(const ByteSource& file);

// A QuickTime or ISO movie's length in seconds, from its movie header; nothing without one.
std::optional<double> ReadIsoMovieSeconds(const ByteSource& file);

}  // namespace lumidrop
