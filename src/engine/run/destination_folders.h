#pragma once

#include <functional>
#include <string>
#include <vector>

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

enum class CollisionOutcome {
  kTransfer,          // transfer to destPath, possibly changed to a numbered name
  kSameBytesThere,    // skip: a file with the same bytes is already there
  kNumbersExhausted,  // skip: every numbered name is taken by other pictures
};

// Told when the file under the plain name has been given number 0.
using RenameObserver = std::function<void(const std::string& from, const std::string& to)>;

// Settles a collision by comparing and numbering. On kSameBytesThere, sameBytesPath (when
// given) receives the path of the file found with the same bytes.
CollisionOutcome SettleNameCollision(std::string& destPath, const std::string& sourcePath,
                                     int figure, std::string* sameBytesPath = nullptr,
                                     const RenameObserver& onRenamed = {});

// The same with the test of "the same picture" given: isSame(candidate) tells whether the file
// at candidate holds what the transfer would write (the turned bytes of a picture to turn).
CollisionOutcome SettleNameCollision(std::string& destPath,
                                     const std::function<bool(const std::string&)>& isSame,
                                     int figure, std::string* sameBytesPath = nullptr,
                                     const RenameObserver& onRenamed = {});

// Whether the file at path holds exactly these bytes; a file that cannot be read never does.
bool FileHoldsBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// The same as 1 (transfer to destPath) or 0 (skip the source).
int MakeUniqueName(std::string& destPath, const std::string& sourcePath, int figure);

}  // namespace lumidrop
