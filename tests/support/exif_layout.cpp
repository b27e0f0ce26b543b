/*
 * Walks a JPEG's segments to its EXIF block and notes where the orientation, pixel size and
 * thumbnail entries keep their values. ReadExifLayout turns offsets inside the TIFF block into
 * file positions, and ReadExifValue and WriteExifShort take those positions together with the
 * layout's byte order. ThumbnailOf goes the same way and copies out the bytes that IFD1 points to.
 */
#include "support/exif_layout.h"

#include <cstring>

namespace lumidrop::testing {
namespace {

// Bytes 01 02 read as 0x0201 in little-endian and 0x0102 in big-endian order. A position past the
// end throws std::out_of_range through at().
std::uint32_t Read(const std::vector<std::uint8_t>& d, size_t at, int bytes, bool little) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::uint32_t byte = d.at(at + static_cast<size_t>(i));
    value |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
  }
  return value;
}

}  // namespace

std::optional<ExifLayout> ReadExifLayout(const std::vector<std::uint8_t>& d) {
  size_t at = 2;
  // Starts after the two-byte SOI marker and stops at SOS (0xDA), behind which comes coded image
  // data. The size check keeps the six identifier bytes compared below inside the file.
  while (at + 10 < d.size() && d[at] == 0xFF && d[at + 1] != 0xDA) {
    const size_t length = size_t{d[at + 2]} << 8 | d[at + 3];
    if (d[at + 1] == 0xE1 && std::memcmp(&d[at + 4], "Exif\0\0", 6) == 0) {
      ExifLayout l;
      l.tiffStart = at + 10;
      // The segment length counts its own 2 bytes and the 6 of the identifier: a length of 100
      // leaves 92 for the TIFF block.
      l.tiffSize = length - 8;
      l.littleEndian = d[l.tiffStart] == 'I';
      const auto r = [&](size_t rel, int bytes) {
        return Read(d, l.tiffStart + rel, bytes, l.littleEndian);
      };
      // An IFD is a 2-byte count, 12 bytes per entry and a 4-byte offset of the next IFD, which
      // walk returns (0 for none). With 3 entries at offset 8, that link stands at 8 + 2 + 36 =
      // 46.
      const auto walk = [&](std::uint32_t ifd, auto visit) {
        const std::uint32_t count = r(ifd, 2);
        for (std::uint32_t i = 0; i < count; ++i) {
          const size_t entry = ifd + 2 + 12 * i;
          visit(r(entry, 2), entry);
        }
        return r(ifd + 2 + 12 * count, 4);
      };
      std::uint32_t exifIfd = 0;
      const std::uint32_t ifd1 = walk(r(4, 4), [&](std::uint32_t tag, size_t entry) {
        if (tag == 0x0112)
          l.orientationValue = l.tiffStart + entry + 8;
        if (tag == 0x8769)
          exifIfd = r(entry + 8, 4);
      });
      if (exifIfd)
        walk(exifIfd, [&](std::uint32_t tag, size_t entry) {
          // An entry holds its tag at 0, type at 2, count at 4 and value at 8; type 4 is LONG.
          if (tag == 0xA002 || tag == 0xA003)
            l.pixelBytes = r(entry + 2, 2) == 4 ? 4 : 2;
          if (tag == 0xA002)
            l.pixelXValue = l.tiffStart + entry + 8;
          if (tag == 0xA003)
            l.pixelYValue = l.tiffStart + entry + 8;
        });
      if (ifd1)
        walk(ifd1, [&](std::uint32_t tag, size_t entry) {
          if (tag == 0x0112)
            l.ifd1OrientationValue = l.tiffStart + entry + 8;
          if (tag == 0x0201) {
            l.thumbOffsetValue = l.tiffStart + entry + 8;
            l.thumbOffset = r(entry + 8, 4);
          }
          if (tag == 0x0202) {
            l.thumbLengthValue = l.tiffStart + entry + 8;
            l.thumbLength = r(entry + 8, 4);
          }
        });
      return l;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

std::uint32_t ReadExifValue(const std::vector<std::uint8_t>& jpeg, const ExifLayout& layout,
                            size_t at, int bytes) {
  return Read(jpeg, at, bytes, layout.littleEndian);
}

void WriteExifShort(std::vector<std::uint8_t>& jpeg, const ExifLayout& layout, size_t at,
                    std::uint16_t value) {
  // The low byte goes first in little-endian order and second in big-endian. Just two bytes
  // change, so the rest of a 4-byte value field stays as it was.
  jpeg.at(at + (layout.littleEndian ? 0 : 1)) = static_cast<std::uint8_t>(value & 0xFF);
  jpeg.at(at + (layout.littleEndian ? 1 : 0)) = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> ThumbnailOf(const std::vector<std::uint8_t>& jpeg) {
  const auto layout = ReadExifLayout(jpeg);
  if (!layout || layout->thumbLength == 0)
    return {};
  const auto begin =
      jpeg.begin() + static_cast<std::ptrdiff_t>(layout->tiffStart + layout->thumbOffset);
  return std::vector<std::uint8_t>(begin, begin + layout->thumbLength);
}

}  // namespace lumidrop::testing
