#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/byte_reader.h"
#include "formats/xmp_packet.h"
#include "metadata/capture_facts.h"
#include "metadata/zoned_time.h"

namespace lumidrop {

// The value of an XMP property (prefix:Name) in a packet, written as an attribute
// (prefix:Name="...") or as an element (<prefix:Name>...</prefix:Name>); nothing when absent.
// The prefix is the one the packet's writers use; entities are left as they stand.
std::optional<std::string> XmpPropertyValue(std::string_view packet, std::string_view name);

// The shooting time of an XMP packet: exif:DateTimeOriginal, else photoshop:DateCreated, else
// xmp:CreateDate; a time without seconds ("2020-11-20T15:04+01:00") counts them as 0.
std::optional<ZonedTime> XmpCaptureTime(std::string_view packet);

// Names a file by the shooting time of its XMP packet: local time as written (with its offset),
// or, written in UTC ("Z"), a UTC time the run may place in a zone.
void TakeXmpTime(const ZonedTime& zoned, CaptureFacts& facts);

// The capture facts of an XMP sidecar, by the packet's shooting time (XmpCaptureTime).
CaptureFacts ReadXmpSidecarFacts(const ByteSource& file);

}  // namespace lumidrop
