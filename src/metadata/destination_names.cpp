/*
 * Works out the folder, file name and orientation under which one source file is saved. The
 * overload taking only a path opens the file and gathers its facts, then hands them to the
 * overload taking facts, where the naming is done. There the resolver settles maker and camera
 * before they are made path-safe and put into both templates.
 */
#include "metadata/destination_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "base/unique_fd.h"
#include "metadata/capture_facts.h"
#include "metadata/name_template.h"
#include "metadata/path_safe_name.h"
#include "metadata/sidecar_names.h"

namespace lumidrop {

// Both '/' and '\' end a directory, so a dot in a folder name is not taken for an extension:
// "/card/100.A/IMG_1" is cut to "IMG_1" first.
std::string SourceExtension(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return std::string(
      KeptExtension(separator == std::string::npos ? path : path.substr(separator + 1)));
}

std::optional<DestinationNames> MakeDestinationNames(SortingNameResolver& names,
                                                     const std::string& sourcePath,
                                                     const std::string& dirFormat,
                                                     const std::string& filenameFormat) {
  // A symbolic link as last component makes the open fail, and a FIFO cannot block it.
  UniqueFd fd(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat status;
  if (!fd || ::fstat(fd.get(), &status) != 0) {
    // Not readable, but perhaps still there: named by its write time.
    CaptureFacts facts;
    facts.time = GetFileWriteTime(sourcePath);
    facts.timeSource = TimeSource::kFileTime;
    return MakeDestinationNames(names, sourcePath, facts, dirFormat, filenameFormat);
  }
  return MakeDestinationNames(names, sourcePath, ReadCaptureFacts(fd.get(), status), dirFormat,
                              filenameFormat);
}

std::optional<DestinationNames> MakeDestinationNames(SortingNameResolver& names,
                                                     const std::string& sourcePath,
                                                     const CaptureFacts& facts,
                                                     const std::string& dirFormat,
                                                     const std::string& filenameFormat) {
  // Without a time the templates cannot be expanded; this also covers a write time that could not
  // be had.
  if (!facts.time)
    return std::nullopt;
  const PictureTime* time = &*facts.time;
  // The picture's names where it states them (a blank one as blank), else the unknown maker's
  // and camera's.
  ExifInfo info;
  if (facts.maker)
    info.Maker = *facts.maker;
  if (facts.model)
    info.Camera = *facts.model;
  info.Orientation = facts.orientation.value_or(1);
  names.ResolveSortingNames(sourcePath, info);

  // Cleaned before expansion, not after, because the folder template's own '\' must survive as
  // level separators.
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
