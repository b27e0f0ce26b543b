#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace lumidrop {

// Whether a TurboJPEG transformation (TJXOP_*) trades a picture's width and height.
bool TradesWidthAndHeight(int transform);

// Uncompressed pixels (rows of width pixels of samples bytes each, top to bottom) turned or
// mirrored by a TurboJPEG transformation (TJXOP_*), as it would turn a JPEG of them.
std::vector<unsigned char> TurnPixels(std::span<const unsigned char> pixels, size_t width,
                                      size_t height, size_t samples, int transform);

// An uncompressed YCbCr thumbnail with 4:2:2 chroma (EXIF's layout: Y0 Y1 Cb Cr for each pair of
// pixels of a row) turned the same way; the chroma of a pair turned on its side is the mean of
// the two. Nothing when a row of the result would not be whole pairs.
std::optional<std::vector<unsigned char>> TurnYCbCr422(std::span<const unsigned char> pixels,
                                                       size_t width, size_t height, int transform);

}  // namespace lumidrop
