#pragma once

#include "formats/byte_reader.h"
#include "metadata/capture_facts.h"

namespace lumidrop {

// The capture facts of an AVCHD movie (.MTS, .M2TS: an MPEG transport stream of H.264 video):
// the recording date and zone its camera writes in the video's first pictures (the MDPM entries
// of the SEI user data), local time as written. Nothing for other transport streams.
CaptureFacts ReadAvchdFacts(const ByteSource& file);

}  // namespace lumidrop
