#pragma once

#include <string>
#include <string_view>

#include "metadata/picture_time.h"

namespace lumidrop {

// Expands a folder or file name template: "@" codes give the date and time of the picture,
// "%M" and "%C" the sorting names of maker and camera, "@@" and "%%" the marks themselves.
// Unknown pairs and a trailing lone mark produce nothing.
std::string ExpandNameTemplate(std::string_view nameTemplate, const PictureTime& time,
                               std::string_view maker, std::string_view camera);

}  // namespace lumidrop
