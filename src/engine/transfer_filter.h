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

// Target files under folder at any depth; folders whose names begin with "." are passed over,
// and so is the save folder when one is named (the run never walks into it). With bytes, their
// sizes are added up there too.
int CountTargetFiles(const std::string& folder, const std::string& exts,
                     const std::string& saveDir = {}, std::uint64_t* bytes = nullptr);

// Joins a folder and an entry name with one separator, as the walk does: a folder that already
// ends in a separator gets no second one.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace lumidrop
