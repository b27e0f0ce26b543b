#pragma once

#include <string>

#include "settings/extension_lists.h"

namespace lumidrop {

// The user settings, each named after the value under which it is stored.
struct AppSettings {
  int ChangeFilename = 0;
  int DirTransfer = 0;
  int WatchDrive = 0;
  int OnlyDCF = 0;
  int ShowSplash = 0;
  int ShowConfirm = 0;
  int ShowResult = 0;
  int AutoRotate = 0;
  int OverWrite = 0;
  int FileDelete = 0;
  int Figure = 0;
  int Finalize = 0;
  int MinFileSize = 0;
  int NewOnly = 0;  // 1: files the ledger of imports holds for the card are skipped
  std::string SaveDir;
  std::string DirFormat;
  std::string FilenameFormat;
  std::string ExeFileName;
  std::string Exts;
  std::string BackupDir;  // a second folder that receives every file; empty: none
};

inline constexpr const char* kDefaultDirFormat = "@Y年\\@Y年@M月\\@Y-@M-@D";
inline constexpr const char* kDefaultFilenameFormat = "@Y-@M-@D_@h-@m-@s";
inline constexpr const char* kDefaultExts = kDefaultExtensionList.data();

// What a run does about a name that is taken; stored as OverWrite: 0, 1, any other value.
enum class CollisionMode {
  kOverwrite,  // the file there is replaced
  kSkip,       // the file stays on the card
  kCompare,    // the same bytes are skipped, other bytes take a numbered name
};

constexpr CollisionMode CollisionModeOf(int stored) {
  return stored == 0   ? CollisionMode::kOverwrite
         : stored == 1 ? CollisionMode::kSkip
                       : CollisionMode::kCompare;
}

// What becomes of the card's files after a run; stored as FileDelete: 0, 1, 2 (any other
// value keeps them).
enum class DeletionMode {
  kKeep,
  kAsk,  // deleted when the user says so
  kWithoutAsking,
};

constexpr DeletionMode DeletionModeOf(int stored) {
  return stored == 1   ? DeletionMode::kAsk
         : stored == 2 ? DeletionMode::kWithoutAsking
                       : DeletionMode::kKeep;
}

// A stored switch: 1 is on, any other value off.
constexpr bool IsOn(int stored) {
  return stored == 1;
}

}  // namespace lumidrop
