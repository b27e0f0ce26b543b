#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "metadata/embedded_preview.h"

namespace lumidrop {

// The picture of a shot's tile: what its files already hold for showing them small, decoded
// with libjpeg's scaling and turned upright.

// Pixels as 8-bit RGB, rows packed.
struct TilePicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// Decodes a JPEG of the file scaled down by libjpeg (1/8 to 1/1) to the smallest size whose
// long edge still reaches edge, then turns it upright by orientation (EXIF 1 to 8). Nothing for
// damage, or a picture that would take too much memory or time to decode.
std::optional<TilePicture> DecodeTileJpeg(const ByteSource& file, const EmbeddedJpeg& jpeg,
                                          int edge, std::uint16_t orientation);

// The pixels as a JPEG (for the tile cache and the helper that decodes HEIF); empty when they
// cannot be encoded.
std::vector<std::uint8_t> EncodeTileJpeg(const TilePicture& picture, int quality = 85);

// The pixels scaled down (box filter) so that their long edge is at most edge.
TilePicture ScaledDown(const TilePicture& picture, int edge);

// The pixels turned by an EXIF orientation (2 to 8 mirror and turn; anything else leaves them).
TilePicture TurnedUpright(TilePicture picture, std::uint16_t orientation);

// The tile of a HEIF or AVIF picture, made by the helper program lumidrop-picture-reader (its
// thumbnail item, else its picture scaled; turned as the file says); nothing when the helper
// is missing, fails or takes too long.
std::optional<TilePicture> AskHeifTile(int fd);

// Where a shot's tile comes from.
struct TileSource {
  enum class Kind {
    kPicture,  // decoded from an embedded preview or the JPEG itself
    kMovie,    // no picture: a movie, shown as film with its length
    kNone,     // nothing to show (a sidecar alone, a format without previews here)
  } kind = Kind::kNone;
  std::optional<TilePicture> picture;
  std::string from;                    // the file the picture came from
  std::optional<double> movieSeconds;  // a movie's length, where its header says
  std::uint64_t bytesRead = 0;         // of the card, for the picture (not the heads)
};

// The tile of a shot (its files' paths): the JPEG or THM sibling's preview first, then the
// RAW's, never a RAW's sensor data, then a HEIF's (decoded by the helper program: no HEVC or
// AV1 decoder runs in this process); with allowWhole a JPEG may be decoded whole (scaled while
// it is decoded) where no preview reaches edge.
TileSource MakeShotTile(const std::vector<std::string>& paths, int edge, bool allowWhole);

}  // namespace lumidrop
