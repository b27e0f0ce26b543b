#pragma once

#include <optional>
#include <span>
#include <vector>

namespace lumidrop {

// A JPEG thumbnail (EXIF's, JFIF's extension) turned by a TurboJPEG transformation (TJXOP_*).
// Not trimmed: a thumbnail that is no whole number of blocks keeps its size, its partial edge
// blocks left as the library leaves them. Nothing when it is damaged, or declares more pixels
// than any thumbnail has (forged).
std::optional<std::vector<unsigned char>> TurnJpegThumbnailBytes(
    std::span<const unsigned char> thumbnail, int transform);

// Turns the thumbnails of a JPEG's JFIF segments (APP0 "JFIF" with RGB pixels, APP0 "JFXX" with a
// JPEG, palette or RGB thumbnail) the way its picture was turned, with their sizes (and the
// pixel densities) traded for a quarter turn. False when one cannot be turned or no longer fits
// its segment.
bool MakeJfifThumbnailsUpright(std::vector<unsigned char>& jpeg, int transform);

}  // namespace lumidrop
