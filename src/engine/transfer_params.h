#pragma once

#include <string>

namespace lumidrop {

// What one transfer run is told. A subfolder is walked with a copy in which only SourceDir
// differs.
struct TransferParams {
  std::string SourceDir;
  std::string SaveDir;
  std::string DirFormat;
  std::string FilenameFormat;
  std::string Exts;
  int DirTransfer = 0;     // 1: into the subfolder built from DirFormat
  int ChangeFilename = 0;  // 1: named by FilenameFormat
  int AutoRotate = 0;      // 1: JPEGs turned upright by their EXIF orientation
  int OverWrite = 2;       // 0 overwrite, 1 skip, other: compare and number
  int Figure = 2;          // digits of the number of a renamed file
  int MinFileSize = 0;     // in units of 1024 bytes
};

}  // namespace lumidrop
