#pragma once

#include <string>
#include <string_view>

namespace lumidrop {

// A name read from a picture, made fit to stand inside one path component: separators
// ('/' and the template's '\'), control characters and the names "." and ".." become "_",
// so it can neither add a folder level nor climb out of the save folder.
std::string PathSafeName(std::string_view name);

// The longest name a folder entry may have on the filesystems Lumidrop writes to, in bytes.
inline constexpr size_t kMaxNameBytes = 255;

// Each level of a relative folder path ('/' between levels) shortened, where it is longer than
// kMaxNameBytes, on a character boundary.
std::string FitFolderLevels(std::string_view folder);
// A file name shortened on a character boundary so that it and reserve more bytes (room for a
// collision number) fit in kMaxNameBytes; its extension (from the last '.') is kept whole.
std::string FitFileName(std::string_view name, size_t reserve);

}  // namespace lumidrop
