#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "metadata/picture_time.h"

namespace lumidrop {

inline constexpr const char* kUnknownMaker = "不明なメーカー";
inline constexpr const char* kUnknownCamera = "不明なデジタルカメラ";

// Maker, model and orientation of one picture; starts with the values of a file without EXIF.
struct ExifInfo {
  std::string Maker = kUnknownMaker;
  std::string Camera = kUnknownCamera;
  std::uint16_t Orientation = 1;
};

// How many bytes of a file the readers look at.
inline constexpr size_t kExifHeadSize = 10240;

// The text of an EXIF ASCII value: up to its first zero byte, trailing blanks dropped, control
// characters made '_', decoded as the camera wrote it (UTF-8 or CP932).
std::string ExifTextValue(std::span<const std::uint8_t> value);

// Reads the first bytes of an open file that the EXIF readers look at, from its start, leaving
// its offset where it was.
void ReadExifHead(int fd, std::vector<std::uint8_t>& head);

// The DateTimeOriginal of the picture, found by scanning for its entry head in the first
// 1000 bytes after the "Exif" mark; nothing when it is not there.
std::optional<PictureTime> ParseExifDateTime(std::span<const std::uint8_t> head);

// Overwrites Maker, Camera and Orientation with what the file holds. Orientation becomes 1
// once the file could be opened, and keeps 1 unless Make or Model were found too.
void ParseExifInfo(std::span<const std::uint8_t> head, ExifInfo& info);

}  // namespace lumidrop
