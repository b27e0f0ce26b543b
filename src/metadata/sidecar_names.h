#pragma once

#include <string>
#include <string_view>

#include "settings/extension_lists.h"

namespace lumidrop {

// Whether a file name's extension is a sidecar's.
bool IsSidecarName(std::string_view name);

// The extension a file keeps when it is renamed, dot included: its last one, or for a sidecar
// of one picture ("IMG_0001.CR2.xmp") the picture's and its own (".CR2.xmp"). Empty without.
std::string_view KeptExtension(std::string_view name);

// The name without the extension it keeps: what the files of one shot share ("IMG_0001" of
// "IMG_0001.CR2", "IMG_0001.XMP" and "IMG_0001.CR2.xmp").
std::string_view ShotStem(std::string_view name);

}  // namespace lumidrop
