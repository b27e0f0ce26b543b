#pragma once

#include <string_view>

namespace lumidrop {

// Whether the first bytes of a file are an XMP packet of its own (a sidecar): an xpacket or an
// xmpmeta element, after a byte order mark, blanks or an XML declaration.
bool IsXmpPacket(std::string_view head);

}  // namespace lumidrop
