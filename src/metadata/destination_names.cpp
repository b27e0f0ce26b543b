#include "metadata/destination_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "metadata/capture_facts.h"
#include "metadata/name_template.h"
#include "metadata/path_safe_name.h"
#include "platform/unique_fd.h"

namespace lumidrop {

std::string SourceExtension(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart)
    return {};
  return path.substr(dot);
}

SourceFacts ReadSourceFacts(int fd, const struct stat& status) {
  // One read of the file's head serves the date, the maker, the model and the orientation.
  std::vector<std::uint8_t> head;
  ReadExifHead(fd, head);
  SourceFacts facts;
  facts.Time = ParseExifDateTime(head);
  // A blank, zero or impossible date names nothing.
  if (facts.Time && !IsCaptureTime(*facts.Time))
    facts.Time.reset();
  ParseExifInfo(head, facts.Info);
  const bool namedByScan = facts.Info.Maker != kUnknownMaker || facts.Info.Camera != kUnknownCamera;
  if (!facts.Time || !namedByScan) {
    // The quick scan has no answer: the reader of the file's own structure, whichever format.
    const CaptureFacts capture =
        ReadCaptureFacts(fd, static_cast<std::uint64_t>(status.st_size), head);
    // The sorting names come from whichever reader gave the date.
    const bool dateFromCapture = !facts.Time && capture.time;
    if (dateFromCapture)
      facts.Time = capture.time;
    if (dateFromCapture || !namedByScan) {
      if (!capture.maker.empty())
        facts.Info.Maker = capture.maker;
      if (!capture.model.empty())
        facts.Info.Camera = capture.model;
      if (!namedByScan && (!capture.maker.empty() || !capture.model.empty()))
        facts.Info.Orientation = capture.orientation.value_or(1);
    }
  }
  // Only JPEG pictures are turned: any other file keeps its orientation as written.
  const FileKind kind = KindOfFile(head);
  if (kind != FileKind::kJpeg)
    facts.Info.Orientation = 1;
  facts.IsMovie = IsMovieKind(kind);
  facts.CaptureDated = facts.Time.has_value();
  if (!facts.Time)
    facts.Time = LocalPictureTime(status.st_mtime);
  return facts;
}

std::optional<DestinationNames> MakeDestinationNames(SortingNameResolver& names,
                                                     const std::string& sourcePath,
                                                     const std::string& dirFormat,
                                                     const std::string& filenameFormat) {
  UniqueFd fd(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat status;
  if (!fd || ::fstat(fd.get(), &status) != 0) {
    // Not readable, but perhaps still there: named by its write time.
    SourceFacts facts;
    facts.Time = GetFileWriteTime(sourcePath);
    return MakeDestinationNames(names, sourcePath, facts, dirFormat, filenameFormat);
  }
  return MakeDestinationNames(names, sourcePath, ReadSourceFacts(fd.get(), status), dirFormat,
                              filenameFormat);
}

std::optional<DestinationNames> MakeDestinationNames(SortingNameResolver& names,
                                                     const std::string& sourcePath,
                                                     SourceFacts facts,
                                                     const std::string& dirFormat,
                                                     const std::string& filenameFormat) {
  if (!facts.Time)
    return std::nullopt;
  const PictureTime* time = &*facts.Time;
  ExifInfo& info = facts.Info;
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
