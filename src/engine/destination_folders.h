#pragma once

#include <string>

namespace lumidrop {

// Creates the missing folders of a folder path one level at a time, from the top. A run of
// separators counts as one and the root is never created. False when a folder cannot be
// created or something that is not a folder stands in the way; folders made before stay.
bool EnsureFolderChain(const std::string& folderPath);

// True only when both files exist, have the same size and every byte was compared equal;
// a file that cannot be read is never equal.
bool FilesEqual(const std::string& a, const std::string& b);

// The numbered name of a path: base name, "_", the number with at least figure digits
// (figure read as unsigned and capped at 5), extension.
std::string NumberedName(const std::string& path, unsigned number, int figure);

// Settles a collision by comparing and numbering: 1 to transfer to destPath (which may have
// been changed to a numbered name), 0 to skip the source.
int MakeUniqueName(std::string& destPath, const std::string& sourcePath, int figure);

}  // namespace lumidrop
