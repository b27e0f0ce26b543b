#pragma once

#include <cstdint>
#include <string>

#include "settings/app_settings.h"

namespace lumidrop {

// What one transfer run is told. A subfolder is walked with a copy in which only SourceDir
// differs.
struct TransferParams {
  std::string SourceDir;
  std::string SaveDir;
  // A second folder that receives every file as the save folder does; empty: none.
  std::string BackupDir;
  std::string DirFormat;
  std::string FilenameFormat;
  std::string Exts;
  bool DirTransfer = false;     // into the subfolder built from DirFormat
  bool ChangeFilename = false;  // named by FilenameFormat
  bool AutoRotate = false;      // JPEGs turned upright by their EXIF orientation
  CollisionMode OverWrite = CollisionMode::kCompare;
  int Figure = 2;       // digits of the number of a renamed file
  int MinFileSize = 0;  // in units of 1024 bytes
  // Seconds added to every time that names a file (a camera clock put right for this import);
  // never a stored setting.
  std::int64_t TimeShiftSeconds = 0;
};

// The parameters of a run over sourceDir with the given settings, texts as they are.
inline TransferParams TransferParamsFrom(const AppSettings& settings,
                                         const std::string& sourceDir) {
  TransferParams params;
  params.SourceDir = sourceDir;
  params.SaveDir = settings.SaveDir;
  params.BackupDir = settings.BackupDir;
  params.DirFormat = settings.DirFormat;
  params.FilenameFormat = settings.FilenameFormat;
  params.Exts = settings.Exts;
  params.DirTransfer = IsOn(settings.DirTransfer);
  params.ChangeFilename = IsOn(settings.ChangeFilename);
  params.AutoRotate = IsOn(settings.AutoRotate);
  params.OverWrite = CollisionModeOf(settings.OverWrite);
  params.Figure = settings.Figure;
  params.MinFileSize = settings.MinFileSize;
  return params;
}

}  // namespace lumidrop
