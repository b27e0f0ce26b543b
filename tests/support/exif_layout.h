#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lumidrop::testing {

// Where the entries that a turn touches stand in a JPEG's EXIF block, read independently of
// the program's own code. Positions are offsets into the file; absent entries stay empty.
struct ExifLayout {
  size_t tiffStart = 0;  // after "Exif\0\0"
  size_t tiffSize = 0;
  bool littleEndian = true;
  std::optional<size_t> orientationValue;
  std::optional<size_t> ifd1OrientationValue;  // IFD1's own, over the thumbnail
  std::optional<size_t> pixelXValue, pixelYValue;
  int pixelBytes = 2;  // 2 for a SHORT, 4 for a LONG
  std::optional<size_t> thumbOffsetValue, thumbLengthValue;
  std::uint32_t thumbOffset = 0, thumbLength = 0;  // relative to tiffStart
};
std::optional<ExifLayout> ReadExifLayout(const std::vector<std::uint8_t>& jpeg);

std::uint32_t ReadExifValue(const std::vector<std::uint8_t>& jpeg, const ExifLayout& layout,
                            size_t at, int bytes);
void WriteExifShort(std::vector<std::uint8_t>& jpeg, const ExifLayout& layout, size_t at,
                    std::uint16_t value);

// The bytes of the thumbnail of IFD1; empty when there is none.
std::vector<std::uint8_t> ThumbnailOf(const std::vector<std::uint8_t>& jpeg);

}  // namespace lumidrop::testing
