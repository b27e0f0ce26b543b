#include "metadata/destination_names.h"

#include <vector>

#include "metadata/name_template.h"
#include "metadata/path_safe_name.h"

namespace lumidrop {

std::string SourceExtension(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart)
    return {};
  return path.substr(dot);
}

std::optional<DestinationNames> MakeDestinationNames(SortingNameResolver& names,
                                                     const std::string& sourcePath,
                                                     const std::string& dirFormat,
                                                     const std::string& filenameFormat) {
  // One read of the file's head serves the date, the maker, the model and the orientation.
  std::vector<std::uint8_t> head;
  const bool readable = ReadExifHead(sourcePath, head);
  std::optional<PictureTime> time;
  if (readable)
    time = ParseExifDateTime(head);
  if (!time)
    time = GetFileWriteTime(sourcePath);
  if (!time)
    return std::nullopt;

  ExifInfo info;
  if (readable)
    ParseExifInfo(head, info);
  names.ResolveSortingNames(sourcePath, info);

  const std::string maker = PathSafeName(info.Maker);
  const std::string camera = PathSafeName(info.Camera);
  DestinationNames result;
  result.Folder = ExpandNameTemplate(dirFormat, *time, maker, camera);
  result.FileName =
      ExpandNameTemplate(filenameFormat, *time, maker, camera) + SourceExtension(sourcePath);
  result.Orientation = info.Orientation;
  return result;
}

}  // namespace lumidrop
