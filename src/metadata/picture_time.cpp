#include "metadata/picture_time.h"

#include <sys/stat.h>

#include <ctime>

#include "metadata/exif_reader.h"

namespace lumidrop {

std::optional<PictureTime> GetFileWriteTime(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  return LocalPictureTime(st.st_mtime);
}

std::optional<PictureTime> LocalPictureTime(std::time_t seconds) {
  struct tm local;
  if (!::localtime_r(&seconds, &local))
    return std::nullopt;
  return PictureTime{
      static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
      static_cast<unsigned>(local.tm_mday),        static_cast<unsigned>(local.tm_hour),
      static_cast<unsigned>(local.tm_min),         static_cast<unsigned>(local.tm_sec)};
}

std::optional<PictureTime> UtcPictureTime(std::time_t seconds) {
  struct tm utc;
  if (!::gmtime_r(&seconds, &utc))
    return std::nullopt;
  return PictureTime{
      static_cast<unsigned>(utc.tm_year + 1900), static_cast<unsigned>(utc.tm_mon + 1),
      static_cast<unsigned>(utc.tm_mday),        static_cast<unsigned>(utc.tm_hour),
      static_cast<unsigned>(utc.tm_min),         static_cast<unsigned>(utc.tm_sec)};
}

}  // namespace lumidrop
