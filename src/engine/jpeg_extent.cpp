#include "engine/jpeg_extent.h"

namespace lumidrop {

std::optional<size_t> JpegImageEnd(std::span<const unsigned char> jpeg) {
  const size_t size = jpeg.size();
  if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
    return std::nullopt;
  size_t at = 2;
  bool inScan = false;
  while (at + 1 < size) {
    if (jpeg[at] != 0xFF) {
      if (!inScan)
        return std::nullopt;  // no marker where one belongs
      ++at;
      continue;
    }
    const unsigned char marker = jpeg[at + 1];
    // Inside a scan: a stuffed zero, a restart marker or a fill byte is picture data.
    if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
      if (!inScan && marker != 0xFF)
        return std::nullopt;
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9)
      return at + 2;
    if (marker == 0xD8 || marker == 0x01)
      return std::nullopt;
    if (at + 4 > size)
      return std::nullopt;
    const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (length < 2 || at + 2 + length > size)
      return std::nullopt;
    at += 2 + length;
    // After a scan header comes its entropy-coded data, up to the next marker.
    inScan = marker == 0xDA;
  }
  return std::nullopt;
}

}  // namespace lumidrop
