#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace lumidrop {

// Whether a TurboJPEG transformation (TJXOP_*) trades a picture's width and height.
bool TradesWidthAndHeight(int transform);

// Uncompressed pixels (rows of width pixels of samples bytes each, top to bottom) turned or
// mirrored by a TurboJPEG transformation (TJXOP_*), as it would turn a JPEG of them.
std::vector<unsigned char> TurnPixels(std::span<const unsigned char> pixels, size_t width,
                                      size_t height, size_t samples, int transform);

}  // namespace lumidrop
