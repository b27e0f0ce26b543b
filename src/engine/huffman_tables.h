#pragma once

#include <optional>
#include <span>
#include <vector>

namespace lumidrop {

// The same baseline JPEG written again with Huffman tables made for its own coefficients (as
// jpegtran -optimize writes it): the same pixels, the same markers in the same order, fewer
// bytes. Nothing when the library refuses the picture or warns about it.
std::optional<std::vector<unsigned char>> WithOptimizedHuffmanTables(
    std::span<const unsigned char> jpeg);

}  // namespace lumidrop
