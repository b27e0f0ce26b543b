#pragma once

#include <string>
#include <string_view>

#include "base/text_translation.h"

namespace lumidrop {

// Characters refused in the text fields of the settings (all ASCII marks). Full paths (the save
// folder, the program) let their separator through, here the slash.
inline constexpr std::string_view ForbiddenPathChars = ",;*?\"<>|";
inline constexpr std::string_view ForbiddenDirFormatChars = "/:,;*?\"<>|";
inline constexpr std::string_view ForbiddenFileFormatChars = "\\/:,;*?\"<>|";
inline constexpr std::string_view ForbiddenExtsChars = "\\/:;*?\"<>|";

// The two messages that name the refused characters.
inline std::string FolderFieldMessage() {
  return UiText("Settings", "次の文字は使えません.\n / : , ; * ? \" < > |");
}
inline std::string NameFieldMessage() {
  return UiText("Settings", "次の文字は使えません.\n\\ / : , ; * ? \" < > |");
}

// True when text holds none of the characters of set. The marks are ASCII, so a byte scan never
// matches inside a multi-byte character.
inline bool HasNoForbiddenChars(std::string_view set, std::string_view text) {
  return text.find_first_of(set) == std::string_view::npos;
}

// True when text holds a control character (a line break or tab pasted into a field, DEL):
// one in a sorting name would break the lines of the maker and camera database.
inline bool HasControlChars(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F)
      return true;
  return false;
}

}  // namespace lumidrop
