#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumidrop::bench {

struct ShotTime {
  unsigned year, month, day, hour, minute, second;
};

// A camera-like JPEG: noisy picture data of the given size, encoded once with libturbojpeg,
// with an EXIF block whose DateTimeOriginal can be rewritten in place per copy, and where
// asked, the EXIF thumbnail of 160 pixels across that cameras write.
class CameraPicture {
 public:
  CameraPicture(int width, int height, int quality, std::uint16_t orientation, unsigned seed,
                bool withThumbnail = false);
  // The JPEG bytes with the given shooting time written into the EXIF block.
  const std::vector<std::uint8_t>& WithDate(unsigned year, unsigned month, unsigned day,
                                            unsigned hour, unsigned minute, unsigned second);
  size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& Thumbnail() const { return thumbnail_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> thumbnail_;
  size_t dateAt_ = 0;
};

// A TIFF-based RAW file of the given size (as NEF files are): the camera, a JPEG preview and
// the shooting date in its head, zeros for the sensor data.
class RawPicture {
 public:
  RawPicture(const std::vector<std::uint8_t>& preview, size_t size);
  const std::vector<std::uint8_t>& WithDate(const ShotTime& time);

 private:
  std::vector<std::uint8_t> bytes_;
  size_t dateAt_ = 0;
};

// Writes count pictures into folder/DCIM/1NNLUMI/ (1000 per folder), each with its own time.
void WriteCameraTree(const std::string& folder, int count, CameraPicture& picture);
// The same with a RAW file beside each JPEG (IMG_NNNN.NEF and IMG_NNNN.JPG: one shot each).
void WriteRawAndJpegTree(const std::string& folder, int count, CameraPicture& picture,
                         RawPicture& raw);

}  // namespace lumidrop::bench
