#pragma once

#include <optional>
#include <string>

#include "settings/extension_lists.h"

namespace lumidrop {

inline constexpr const char* kDefaultDirFormat = "@Y年\\@Y年@M月\\@Y-@M-@D";
inline constexpr const char* kDefaultFilenameFormat = "@Y-@M-@D_@h-@m-@s";
inline constexpr const char* kDefaultExts = kDefaultExtensionList.data();

// The user settings, each named after the value under which it is stored (settings_table.def).
struct AppSettings {
#define LUMIDROP_NUMBER(name, firstStart, missing) int name = 0;
#define LUMIDROP_TEXT(name, firstStart) std::string name;
#include "settings/settings_table.def"
#undef LUMIDROP_NUMBER
#undef LUMIDROP_TEXT
};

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

// How a transfer is confirmed; stored as ShowConfirm: 0, 1, 2. Nothing for any other value: a
// card is then not transferred at all.
enum class ConfirmMode {
  kNone,      // a notice, and the transfer starts
  kSimple,    // the simple confirmation window
  kExtended,  // the window that lets this transfer's settings be changed
};

constexpr std::optional<ConfirmMode> ConfirmModeOf(int stored) {
  if (stored < 0 || stored > 2)
    return std::nullopt;
  return static_cast<ConfirmMode>(stored);
}

// A stored switch: 1 is on, any other value off.
constexpr bool IsOn(int stored) {
  return stored == 1;
}

}  // namespace lumidrop
