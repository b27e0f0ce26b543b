#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/byte_reader.h"

namespace lumidrop {

// The pictures a file holds for showing it small, found through the one format layer without
// reading its picture data: the EXIF thumbnail and the Multi-Picture preview of a JPEG, the
// preview JPEGs of a TIFF-based RAW (IFD chain and SubIFDs, RW2's full JPEG), CR3's THMB and
// PRVW, RAF's JPEG. Each is a JPEG that libjpeg decodes (no lossless sensor data).

struct EmbeddedJpeg {
  std::uint64_t offset = 0;  // in the file
  std::uint64_t length = 0;
  int width = 0;  // as its frame header says
  int height = 0;
  int LongEdge() const { return width > height ? width : height; }
};

struct EmbeddedPreviews {
  std::vector<EmbeddedJpeg> jpegs;  // smallest first
  // The file itself where it is a JPEG that can be decoded (scaled down as it is decoded).
  std::optional<EmbeddedJpeg> whole;
  // How the previews are turned upright: the EXIF orientation of the file (1 to 8).
  std::uint16_t orientation = 1;

  // The smallest preview whose long edge reaches edge, else the largest; the whole picture
  // only when none reaches it and allowWhole. Nothing when there is none.
  std::optional<EmbeddedJpeg> Best(int edge, bool allowWhole) const;
};

EmbeddedPreviews FindEmbeddedPreviews(const ByteSource& file);

}  // namespace lumidrop
