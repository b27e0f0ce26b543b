#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumidrop::bench {

// A camera-like JPEG: noisy picture data of the given size, encoded once with libturbojpeg,
// with an EXIF block whose DateTimeOriginal can be rewritten in place per copy.
class CameraPicture {
 public:
  CameraPicture(int width, int height, int quality, std::uint16_t orientation, unsigned seed);
  // The JPEG bytes with the given shooting time written into the EXIF block.
  const std::vector<std::uint8_t>& WithDate(unsigned year, unsigned month, unsigned day,
                                            unsigned hour, unsigned minute, unsigned second);
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  size_t dateAt_ = 0;
};

// Writes count pictures into folder/DCIM/1NNLUMI/ (1000 per folder), each with its own time.
void WriteCameraTree(const std::string& folder, int count, CameraPicture& picture);

}  // namespace lumidrop::bench
