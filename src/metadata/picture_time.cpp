/*
 * Turns a file's modification time or a count of epoch seconds into calendar fields, passing the
 * local and the UTC conversion through one helper that yields nothing when the C library fails.
 */
#include "metadata/picture_time.h"

#include <sys/stat.h>

#include <ctime>

namespace lumidrop {

std::optional<PictureTime> GetFileWriteTime(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  return LocalPictureTime(st.st_mtime);
}

namespace {

std::optional<PictureTime> PictureTimeOf(const struct tm* time) {
  if (!time)
    return std::nullopt;
  // tm_year counts from 1900 and tm_mon from 0, so 119 and 4 become 2019 and 5.
  return PictureTime{
      static_cast<unsigned>(time->tm_year + 1900), static_cast<unsigned>(time->tm_mon + 1),
      static_cast<unsigned>(time->tm_mday),        static_cast<unsigned>(time->tm_hour),
      static_cast<unsigned>(time->tm_min),         static_cast<unsigned>(time->tm_sec)};
}

}  // namespace

std::optional<PictureTime> LocalPictureTime(std::time_t seconds) {
  struct tm local;
  return PictureTimeOf(::localtime_r(&seconds, &local));
}

std::optional<PictureTime> UtcPictureTime(std::time_t seconds) {
  struct tm utc;
  return PictureTimeOf(::gmtime_r(&seconds, &utc));
}

}  // namespace lumidrop
