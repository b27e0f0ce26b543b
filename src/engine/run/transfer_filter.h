#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumidrop {

// Whether a file is a target of the transfer: some entry of the comma-separated list (blanks
// and tabs dropped) equals the name's extension (after its last dot) or, for an entry of three
// characters, the last three characters of the name, ignoring ASCII case; names ending in
// ".jpg" or ".tif" always are.
bool MatchesTransferExtension(std::string_view exts, std::string_view fileName);

// Joins a folder and an entry name with one separator, as the walk does: a folder that already
// ends in a separator gets no second one.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace lumidrop
