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

std::optional<PictureTime> GetPictureTime(const std::string& path) {
  if (auto time = ReadExifDateTime(path))
    return time;
  return GetFileWriteTime(path);
}

}  // namespace lumidrop
