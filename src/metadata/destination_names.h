#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "metadata/exif_reader.h"
#include "metadata/picture_time.h"
#include "metadata/sorting_names.h"

struct stat;

namespace lumidrop {

struct DestinationNames {
  std::string Folder;  // expanded folder template, relative to the save folder, '\' between levels
  std::string FileName;  // expanded file name template and the source's extension
  std::uint16_t Orientation = 1;
};

// The extension of the last path component from its last '.', dot included; empty without one.
std::string SourceExtension(const std::string& path);

// What naming needs of a source file, read from it without asking anybody: its time (EXIF,
// else its write time), maker, model and orientation. It can be read ahead, on any thread.
struct SourceFacts {
  std::optional<PictureTime> Time;  // nothing when the file can no longer be found
  ExifInfo Info;
  bool CaptureDated = false;  // Time is the shooting time the file holds, not its write time
  bool IsMovie = false;
};
// From an open file and its status (one read of the file's head).
SourceFacts ReadSourceFacts(int fd, const struct stat& status);

// Names one source file: its time, its maker and camera (through the resolver, which may ask
// the user), both templates expanded. Nothing when the file can no longer be found.
std::optional<DestinationNames> MakeDestinationNames(SortingNameResolver& names,
                                                     const std::string& sourcePath,
                                                     const std::string& dirFormat,
                                                     const std::string& filenameFormat);
// The same from facts read before.
std::optional<DestinationNames> MakeDestinationNames(SortingNameResolver& names,
                                                     const std::string& sourcePath,
                                                     SourceFacts facts,
                                                     const std::string& dirFormat,
                                                     const std::string& filenameFormat);

}  // namespace lumidrop
