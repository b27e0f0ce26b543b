#include "camera_tree.h"

#include <turbojpeg.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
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

// An IFD entry of a bench TIFF structure; inTail: value is an offset into the structure's tail.
struct TiffEntry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
  bool inTail = false;
};

struct CameraTiff {
  std::vector<std::uint8_t> bytes;
  size_t dateAt = 0;  // where the date text starts
};

// A little-endian TIFF structure as cameras begin one: IFD0 with the given entries beside Make,
// Model and the Exif IFD pointer; the Exif IFD with DateTimeOriginal; then the tail, made for
// the offset it starts at. Where tailIsIfd, IFD0 links to the tail as the next IFD.
CameraTiff CameraTiffOf(std::vector<TiffEntry> entries, bool tailIsIfd,
                        const std::function<std::vector<std::uint8_t>(unsigned tailAt)>& tail) {
  const char make[] = "Lumidrop Bench";  // 15 bytes with the zero
  const char model[] = "Model 1000";     // 11 bytes with the zero
  const unsigned ifd0 = 8, count = static_cast<unsigned>(entries.size()) + 3;
  const unsigned makeAt = ifd0 + 2 + count * 12 + 4, modelAt = makeAt + 16;
  const unsigned exifIfd = modelAt + 12, dateAt = exifIfd + 2 + 12 + 4, tailAt = dateAt + 20;
  entries.push_back({0x010F, 2, sizeof make, makeAt});
  entries.push_back({0x0110, 2, sizeof model, modelAt});
  entries.push_back({0x8769, 4, 1, exifIfd});
  std::sort(entries.begin(), entries.end(),
            [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  std::vector<std::uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0};
  Put16(t, count);
  for (const TiffEntry& entry : entries) {
    Put16(t, entry.tag), Put16(t, entry.type), Put32(t, entry.count);
    const unsigned value = entry.value + (entry.inTail ? tailAt : 0);
    if (entry.type == 3)
      Put16(t, value), Put16(t, 0);
    else
      Put32(t, value);
  }
  Put32(t, tailIsIfd ? tailAt : 0);
  t.insert(t.end(), make, make + sizeof make);
  t.push_back(0);
  t.insert(t.end(), model, model + sizeof model);
  t.push_back(0);
  Put16(t, 1);
  Put16(t, 0x9003), Put16(t, 2), Put32(t, 20), Put32(t, dateAt);
  Put32(t, 0);
  const char date[] = "2000:01:01 00:00:00";
  t.insert(t.end(), date, date + 20);
  const std::vector<std::uint8_t> after = tail(tailAt);
  t.insert(t.end(), after.begin(), after.end());
  return {std::move(t), dateAt};
}

// The EXIF APP1 segment of a camera JPEG: IFD0 with the orientation; where a thumbnail is
// given, IFD1 with it as cameras write it. Returns the segment and where the date text starts
// in it.
std::vector<std::uint8_t> ExifSegment(std::uint16_t orientation,
                                      const std::vector<std::uint8_t>& thumbnail,
                                      size_t& dateOffset) {
  const CameraTiff tiff =
      CameraTiffOf({{0x0112, 3, 1, orientation}}, !thumbnail.empty(), [&](unsigned ifd1) {
        std::vector<std::uint8_t> t;
        if (thumbnail.empty())
          return t;
        const unsigned thumbnailAt = ifd1 + 2 + 3 * 12 + 4;
        Put16(t, 3);
        Put16(t, 0x0103), Put16(t, 3), Put32(t, 1), Put16(t, 6), Put16(t, 0);
        Put16(t, 0x0201), Put16(t, 4), Put32(t, 1), Put32(t, thumbnailAt);
        Put16(t, 0x0202), Put16(t, 4), Put32(t, 1),
            Put32(t, static_cast<unsigned>(thumbnail.size()));
        Put32(t, 0);
        t.insert(t.end(), thumbnail.begin(), thumbnail.end());
        return t;
      });
  std::vector<std::uint8_t> segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.bytes.begin(), tiff.bytes.end());
  const size_t length = segment.size() - 2;
  segment[2] = static_cast<std::uint8_t>(length >> 8);
  segment[3] = static_cast<std::uint8_t>(length & 0xFF);
  dateOffset = 10 + tiff.dateAt;
  return segment;
}

std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& rgb, int width, int height,
                                 int quality) {
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_422, quality,
                  0) != 0)
    throw std::runtime_error(tjGetErrorStr2(handle));
  std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  return bytes;
}

// The picture's thumbnail as cameras make it: 160 pixels across, every pixel a sample.
std::vector<std::uint8_t> ThumbnailOf(const std::vector<std::uint8_t>& rgb, int width, int height) {
  const int w = 160, h = std::max(1, height * 160 / width);
  std::vector<std::uint8_t> small(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(&small[(static_cast<size_t>(y) * w + x) * 3],
                  &rgb[(static_cast<size_t>(y * height / h) * width + x * width / w) * 3], 3);
  return Encode(small, w, h, 80);
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write the bench tree");
}

// Gives a file the shooting time as its modification time, in local time as a camera's clock.
void SetFileTime(const std::string& path, const ShotTime& time) {
  std::tm local{};
  local.tm_year = static_cast<int>(time.year) - 1900;
  local.tm_mon = static_cast<int>(time.month) - 1;
  local.tm_mday = static_cast<int>(time.day);
  local.tm_hour = static_cast<int>(time.hour);
  local.tm_min = static_cast<int>(time.minute);
  local.tm_sec = static_cast<int>(time.second);
  local.tm_isdst = -1;
  const struct timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void WriteDate(std::vector<std::uint8_t>& bytes, size_t at, const ShotTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", time.year % 10000,
                time.month % 100, time.day % 100, time.hour % 100, time.minute % 100,
                time.second % 100);
  std::memcpy(bytes.data() + at, text, 19);
}

// The i-th picture of a bench card: one every 7 minutes from 2020 on, so that names are
// distinct and the pictures spread over a few hundred days.
ShotTime TimeOfPicture(int i) {
  const long minutes = 7L * i;
  return {2020 + static_cast<unsigned>(minutes / (60 * 24 * 360)),
          1 + static_cast<unsigned>((minutes / (60 * 24 * 30)) % 12),
          1 + static_cast<unsigned>((minutes / (60 * 24)) % 30),
          static_cast<unsigned>((minutes / 60) % 24),
          static_cast<unsigned>(minutes % 60),
          static_cast<unsigned>(i % 60)};
}

std::string PicturePath(const std::string& folder, int i, const char* extension) {
  char sub[64], name[64];
  std::snprintf(sub, sizeof sub, "%s/DCIM/%03dLUMI", folder.c_str(), 100 + i / 1000);
  std::snprintf(name, sizeof name, "/IMG_%04d.%s", i % 10000, extension);
  if (i % 1000 == 0)
    std::filesystem::create_directories(sub);
  return std::string(sub) + name;
}

}  // namespace

CameraPicture::CameraPicture(int width, int height, int quality, std::uint16_t orientation,
                             unsigned seed, bool withThumbnail) {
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
  bytes_ = Encode(rgb, width, height, quality);
  if (withThumbnail)
    thumbnail_ = ThumbnailOf(rgb, width, height);
  // Replace libturbojpeg's JFIF APP0 by the EXIF APP1, as cameras write it.
  if (bytes_[2] == 0xFF && bytes_[3] == 0xE0)
    bytes_.erase(bytes_.begin() + 2, bytes_.begin() + 4 + (bytes_[4] << 8 | bytes_[5]));
  size_t dateOffset = 0;
  const auto segment = ExifSegment(orientation, thumbnail_, dateOffset);
  bytes_.insert(bytes_.begin() + 2, segment.begin(), segment.end());
  dateAt_ = 2 + dateOffset;
}

const std::vector<std::uint8_t>& CameraPicture::WithDate(unsigned year, unsigned month,
                                                         unsigned day, unsigned hour,
                                                         unsigned minute, unsigned second) {
  WriteDate(bytes_, dateAt_, {year, month, day, hour, minute, second});
  return bytes_;
}

RawPicture::RawPicture(const std::vector<std::uint8_t>& preview, size_t size) {
  // IFD0 as a TIFF-based RAW begins: the camera, the preview as its strip, the Exif IFD with
  // the shooting date. The sensor data that follows is left as zeros.
  const auto length = static_cast<unsigned>(preview.size());
  CameraTiff tiff = CameraTiffOf({{0x0103, 3, 1, 6},
                                  {0x0111, 4, 1, 0, /*inTail=*/true},
                                  {0x0112, 3, 1, 1},
                                  {0x0117, 4, 1, length}},
                                 /*tailIsIfd=*/false, [&](unsigned) { return preview; });
  bytes_ = std::move(tiff.bytes);
  bytes_.resize(std::max(size, bytes_.size()), 0);
  dateAt_ = tiff.dateAt;
}

const std::vector<std::uint8_t>& RawPicture::WithDate(const ShotTime& time) {
  WriteDate(bytes_, dateAt_, time);
  return bytes_;
}

void WriteCameraTree(const std::string& folder, int count, CameraPicture& picture) {
  for (int i = 0; i < count; ++i) {
    const ShotTime t = TimeOfPicture(i);
    WriteFile(PicturePath(folder, i, "JPG"),
              picture.WithDate(t.year, t.month, t.day, t.hour, t.minute, t.second));
  }
}

void WriteRawAndJpegTree(const std::string& folder, int count, CameraPicture& picture,
                         RawPicture& raw) {
  for (int i = 0; i < count; ++i) {
    const ShotTime t = TimeOfPicture(i);
    for (const char* extension : {"NEF", "JPG"}) {
      const std::string path = PicturePath(folder, i, extension);
      WriteFile(path, extension[0] == 'N'
                          ? raw.WithDate(t)
                          : picture.WithDate(t.year, t.month, t.day, t.hour, t.minute, t.second));
      SetFileTime(path, t);
    }
  }
}

}  // namespace lumidrop::bench
