#pragma once

#include <string>
#include <string_view>

namespace lumidrop {

// A name read from a picture, made fit to stand inside one path component: separators
// ('/' and the template's '\'), control characters and the names "." and ".." become "_",
// so it can neither add a folder level nor climb out of the save folder.
std::string PathSafeName(std::string_view name);

}  // namespace lumidrop
