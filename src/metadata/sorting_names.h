#pragma once

#include <string>

#include "metadata/exif_reader.h"

namespace lumidrop {

// Turns the EXIF maker and model of a picture into the short sorting names used by "%M"
// and "%C".
class SortingNameResolver {
 public:
  virtual ~SortingNameResolver() = default;
  // Replaces info.Maker and info.Camera by their sorting names.
  virtual void ResolveSortingNames(const std::string& sourcePath, ExifInfo& info) = 0;
};

// Keeps the EXIF names as they are.
class UnchangedSortingNames : public SortingNameResolver {
 public:
  void ResolveSortingNames(const std::string&, ExifInfo&) override {}
};

}  // namespace lumidrop
