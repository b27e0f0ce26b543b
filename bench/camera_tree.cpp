#include "camera_tree.h"

#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace lumidrop::bench {
namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Little-endian EXIF: IFD0 with Make, Model, Orientation and the Exif IFD pointer; the Exif
// IFD with DateTimeOriginal. Returns the APP1 segment and where the date text starts in it.
std::vector<std::uint8_t> ExifSegment(std::uint16_t orientation, size_t& dateOffset) {
  std::vector<std::uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const char make[] = "Lumidrop Bench";  // 15 bytes with the zero
  const char model[] = "Model 1000";     // 11 bytes with the zero
  const unsigned ifd0 = 8, ifd0Size = 2 + 4 * 12 + 4;
  const unsigned makeAt = ifd0 + ifd0Size, modelAt = makeAt + 16, exifIfd = modelAt + 12;
  const unsigned dateAt = exifIfd + 2 + 12 + 4;
  Put16(t, 4);
  Put16(t, 0x010F), Put16(t, 2), Put32(t, sizeof make), Put32(t, makeAt);
  Put16(t, 0x0110), Put16(t, 2), Put32(t, sizeof model), Put32(t, modelAt);
  Put16(t, 0x0112), Put16(t, 3), Put32(t, 1), Put16(t, orientation), Put16(t, 0);
  Put16(t, 0x8769), Put16(t, 4), Put32(t, 1), Put32(t, exifIfd);
  Put32(t, 0);
  t.insert(t.end(), make, make + sizeof make);
  t.push_back(0);
  t.insert(t.end(), model, model + sizeof model);
  t.push_back(0);
  Put16(t, 1);
  Put16(t, 0x9003), Put16(t, 2), Put32(t, 20), Put32(t, dateAt);
  Put32(t, 0);
  const char date[] = "2000:01:01 00:00:00";
  t.insert(t.end(), date, date + 20);
  std::vector<std::uint8_t> segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), t.begin(), t.end());
  const size_t length = segment.size() - 2;
  segment[2] = static_cast<std::uint8_t>(length >> 8);
  segment[3] = static_cast<std::uint8_t>(length & 0xFF);
  dateOffset = 10 + dateAt;
  return segment;
}

}  // namespace

CameraPicture::CameraPicture(int width, int height, int quality, std::uint16_t orientation,
                             unsigned seed) {
  std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      const unsigned noise = random();
      p[0] = static_cast<std::uint8_t>(x * 200 / width + (noise & 0x1F));
      p[1] = static_cast<std::uint8_t>(y * 200 / height + ((noise >> 8) & 0x1F));
      p[2] = static_cast<std::uint8_t>(((x ^ y) & 0x7F) + ((noise >> 16) & 0x1F));
    }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_422, quality,
                  0) != 0)
    throw std::runtime_error(tjGetErrorStr2(handle));
  bytes_.assign(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  // Replace libturbojpeg's JFIF APP0 by the EXIF APP1, as cameras write it.
  if (bytes_[2] == 0xFF && bytes_[3] == 0xE0)
    bytes_.erase(bytes_.begin() + 2, bytes_.begin() + 4 + (bytes_[4] << 8 | bytes_[5]));
  size_t dateOffset = 0;
  const auto segment = ExifSegment(orientation, dateOffset);
  bytes_.insert(bytes_.begin() + 2, segment.begin(), segment.end());
  dateAt_ = 2 + dateOffset;
}

const std::vector<std::uint8_t>& CameraPicture::WithDate(unsigned year, unsigned month,
                                                         unsigned day, unsigned hour,
                                                         unsigned minute, unsigned second) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", year % 10000, month % 100,
                day % 100, hour % 100, minute % 100, second % 100);
  std::memcpy(bytes_.data() + dateAt_, text, 19);
  return bytes_;
}

void WriteCameraTree(const std::string& folder, int count, CameraPicture& picture) {
  for (int i = 0; i < count; ++i) {
    char sub[64], name[64];
    std::snprintf(sub, sizeof sub, "%s/DCIM/%03dLUMI", folder.c_str(), 100 + i / 1000);
    std::snprintf(name, sizeof name, "/IMG_%04d.JPG", i % 10000);
    if (i % 1000 == 0)
      std::filesystem::create_directories(sub);
    // One picture every 7 minutes from 2020 on: distinct names, a few hundred day folders.
    const long minutes = 7L * i;
    const auto& bytes =
        picture.WithDate(2020 + static_cast<unsigned>(minutes / (60 * 24 * 360)),
                         1 + (minutes / (60 * 24 * 30)) % 12, 1 + (minutes / (60 * 24)) % 30,
                         (minutes / 60) % 24, minutes % 60, i % 60);
    std::ofstream out(std::string(sub) + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
      throw std::runtime_error("cannot write the bench tree");
  }
}

}  // namespace lumidrop::bench
