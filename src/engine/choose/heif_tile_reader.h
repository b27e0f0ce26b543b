#pragma once

#include <optional>

#include "engine/choose/tile_picture.h"

namespace lumidrop {

// The tile of a HEIF or AVIF file, read with libheif through the open file (only the boxes and
// items it needs): the primary picture's thumbnail item where it has one, else the picture
// itself, decoded and turned as its transformations say, scaled down to edge. Only the helper
// program lumidrop-picture-reader runs this: no HEVC or AV1 decoder runs in Lumidrop's own
// processes.
std::optional<TilePicture> ReadHeifTile(int fd, int edge);

}  // namespace lumidrop
