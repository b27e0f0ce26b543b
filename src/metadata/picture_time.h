#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace lumidrop {

// The date and time that name one file. Nothing checks the ranges: the fields hold what the
// EXIF text says or what the file clock gives.
struct PictureTime {
  unsigned Year = 0;
  unsigned Month = 0;
  unsigned Day = 0;
  unsigned Hour = 0;
  unsigned Minute = 0;
  unsigned Second = 0;
  bool operator==(const PictureTime&) const = default;
};

// The last-write time of the file in local time; nothing when the file cannot be found.
std::optional<PictureTime> GetFileWriteTime(const std::string& path);
// A time in seconds since the epoch as the local date and time.
std::optional<PictureTime> LocalPictureTime(std::time_t seconds);
// The same as the date and time in UTC: for clocks that count the camera's local time as
// seconds since 1970 (X3F), read as written.
std::optional<PictureTime> UtcPictureTime(std::time_t seconds);

}  // namespace lumidrop
