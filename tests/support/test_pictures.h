#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumidrop::testing {

// The EXIF entries a test picture carries; absent fields are left out of the block.
struct ExifFields {
  bool littleEndian = true;
  std::optional<std::string> make;
  std::optional<std::string> model;
  std::optional<std::uint16_t> orientation;
  std::optional<std::string> dateTimeOriginal;
  std::optional<std::string> offsetTimeOriginal = {};  // "+01:00", in the Exif IFD
  std::optional<std::string> gpsTime = {};             // "YYYY:MM:DD HH:MM:SS" UTC, in a GPS IFD
  std::optional<std::string> dateTime = {};            // IFD0's DateTime
};

// The APP1 payload: "Exif\0\0", a TIFF header, IFD0 (Make, Model, Orientation, Exif pointer)
// and an Exif IFD with DateTimeOriginal, laid out as cameras do.
std::vector<std::uint8_t> MakeExifPayload(const ExifFields& fields);

// Puts an APP1 EXIF segment with these fields into a JPEG at the given offset.
void InsertExifSegment(std::vector<std::uint8_t>& jpeg, size_t at, const ExifFields& fields);

// A real baseline JPEG of the given size (a pattern that differs by seed), encoded with
// libturbojpeg, with an APP1 EXIF segment right after SOI when exif is given; with jfif the
// EXIF segment follows a JFIF APP0 segment.
// fullChroma encodes without chroma subsampling (8 x 8 blocks), so that lossless turns decode
// to exactly turned pixels.
std::vector<std::uint8_t> MakeJpeg(int width, int height, const ExifFields* exif, int seed = 0,
                                   bool jfifFirst = false, bool fullChroma = false);

// A little-endian TIFF laid out as a RAW camera writes it: IFD0 holds the sensor data as a
// lossless JPEG strip (which no tile may use), the orientation and a SubIFD with the preview
// JPEG; IFD1 holds the EXIF thumbnail.
std::vector<std::uint8_t> MakeRawFile(const std::vector<std::uint8_t>& preview,
                                      const std::vector<std::uint8_t>& thumbnail,
                                      std::uint16_t orientation);

// The APP1 EXIF segment of a JPEG (marker to end), or nothing.
std::vector<std::uint8_t> ExifSegmentOf(const std::vector<std::uint8_t>& jpeg);

// A JPEG of noise, which compresses badly: large files from small sizes.
std::vector<std::uint8_t> MakeNoisyJpeg(int width, int height, const ExifFields* exif,
                                        unsigned seed = 1);

// Decodes a JPEG to RGB pixels; empty when it cannot be decoded.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};
DecodedPicture DecodeJpeg(const std::vector<std::uint8_t>& jpeg);

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The folder of the project's test data.
std::filesystem::path TestDataDir();

}  // namespace lumidrop::testing
