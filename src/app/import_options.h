#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/transfer_params.h"

namespace lumidrop {

// What the command line asks of one import run; every override is optional.
struct ImportOptions {
  bool help = false;
  std::string source;
  std::optional<std::string> saveDir, backupDir, dirFormat, filenameFormat, exts;
  std::optional<int> dirTransfer, changeFilename, autoRotate, overWrite, figure, minFileSize;
  std::optional<int> fileDelete;
  std::optional<std::int64_t> timeShiftSeconds;  // --time-shift, for this import only
  std::optional<std::string> database;           // the maker and camera database file
  std::optional<std::string> cameraPort;         // --camera: read from a camera, not a folder
  std::optional<std::string> cameraModel;        // --camera-model: its libgphoto2 driver
  std::optional<std::string> verifyDir;          // --verify: check a save folder, import nothing
  std::optional<std::string> forgetCard;         // --forget-card: drop a card from the ledger
  std::optional<int> newOnly;                    // --new-only: skip files the ledger holds
  bool list = false;                             // --list: print the shots, import nothing
  std::optional<std::string> filesFrom;  // --files-from: import the shots listed there ("-": stdin)
};

// Parses the arguments after the program name; on bad usage returns nothing and sets error.
std::optional<ImportOptions> ParseImportOptions(const std::vector<std::string>& args,
                                                std::string& error);

// Lays the overrides over parameters built from the stored settings.
void ApplyImportOverrides(const ImportOptions& options, TransferParams& params);

// The text of --help.
std::string ImportUsage();

}  // namespace lumidrop
