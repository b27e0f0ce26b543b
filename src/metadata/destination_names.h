#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "metadata/capture_facts.h"
#include "metadata/exif_reader.h"
#include "metadata/file_facts.h"
#include "metadata/picture_time.h"
#include "metadata/sorting_names.h"

struct stat;

namespace lumidrop {

struct DestinationNames {
  std::string Folder;  // expanded folder template, relative to the save folder, '\' between levels
  std::string FileName;  // expanded file name template and the source's extension
  std::uint16_t Orientation = 1;
};

// The extension of the last path component from its last '.', dot included (a sidecar of one
// picture keeps the picture's too: ".CR2.xmp"); empty without one.
std::string SourceExtension(const std::string& path);

// Names one source file: its time, its maker and camera (through the resolver, which may ask
// the user), both templates expanded. Nothing when the file can no longer be found.
std::optional<DestinationNames> MakeDestinationNames(SortingNameResolver& names,
                                                     const std::string& sourcePath,
                                                     const std::string& dirFormat,
                                                     const std::string& filenameFormat);
// The same from facts read before (ReadCaptureFacts, on any thread).
std::optional<DestinationNames> MakeDestinationNames(SortingNameResolver& names,
                                                     const std::string& sourcePath,
                                                     const CaptureFacts& facts,
                                                     const std::string& dirFormat,
                                                     const std::string& filenameFormat);

}  // namespace lumidrop
