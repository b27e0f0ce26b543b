#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace lumidrop {

// Where the first picture of a JPEG ends: the offset just after its EOI marker, found by
// walking its marker segments and the entropy-coded data of every scan. Whatever follows
// (MPF previews, gain and depth maps, a maker's trailer) is not part of it. Nothing when the
// bytes hold no complete picture (no SOI, damage, or cut off before EOI).
std::optional<size_t> JpegImageEnd(std::span<const unsigned char> jpeg);

}  // namespace lumidrop
