#include "engine/run/destination_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "base/disk_read_back.h"
#include "base/file_ops.h"
#include "base/folder_listing.h"
#include "base/unique_fd.h"
#include "metadata/sidecar_names.h"

namespace lumidrop {
namespace {

constexpr unsigned kNumberLimit = 1000000;

bool EnsureOneFolder(const std::string& folder) {
  switch (LookUpPath(folder)) {
    case PathKind::kFolder:
      return true;
    case PathKind::kFile:
      return false;
    case PathKind::kNone:
      // Another writer may have made it meanwhile; that is as good.
      return !MakeFolder(folder) || LookUpPath(folder) == PathKind::kFolder;
  }
  return false;
}

// Whether the file at path belongs to a shot at the destination: another file there has its
// name with another extension (its RAW, its movie, its sidecar).
bool BelongsToAShot(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos)
    return false;
  const std::string stem = name.substr(0, dot + 1);  // the name up to its extension, dot kept
  FolderListing listing(folder);
  FolderListing::Entry entry;
  while (listing.Next(entry))
    if (!entry.isFolder && entry.name != name && entry.name.compare(0, stem.size(), stem) == 0 &&
        entry.name.find('.', stem.size()) == std::string::npos)
      return true;
  return false;
}

}  // namespace

bool EnsureFolderChain(const std::string& folderPath) {
  for (size_t i = 0; i < folderPath.size(); ++i) {
    if (folderPath[i] != '/')
      continue;
    // The text before this separator names a folder, unless it is empty (the root) or this
    // separator only continues a run of them.
    if (i == 0 || folderPath[i - 1] == '/')
      continue;
    if (!EnsureOneFolder(folderPath.substr(0, i)))
      return false;
  }
  return true;
}

bool FilesEqual(const std::string& a, const std::string& b) {
  struct stat stA, stB;
  if (::stat(b.c_str(), &stB) != 0 || ::stat(a.c_str(), &stA) != 0)
    return false;
  if (stA.st_size != stB.st_size)
    return false;
  UniqueFd fdA(::open(a.c_str(), O_RDONLY | O_CLOEXEC));
  UniqueFd fdB(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fdA || !fdB)
    return false;
  bool equal = false;
  return !CompareContents(fdA.get(), fdB.get(), equal) && equal;
}

std::string NumberedName(const std::string& path, unsigned number, int figure) {
  unsigned width = static_cast<unsigned>(figure);
  if (width > 5)
    width = 5;
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Before the extension the name keeps: a sidecar's two (".CR2.xmp") stay together.
  const size_t dot = path.size() - KeptExtension(std::string_view(path).substr(nameStart)).size();
  std::string digits = std::to_string(number);
  if (digits.size() < width)
    digits.insert(0, width - digits.size(), '0');
  return path.substr(0, dot) + "_" + digits + path.substr(dot);
}

int MakeUniqueName(std::string& destPath, const std::string& sourcePath, int figure) {
  return SettleNameCollision(destPath, sourcePath, figure) == CollisionOutcome::kTransfer ? 1 : 0;
}

bool FileHoldsBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != bytes.size())
    return false;
  std::vector<unsigned char> held;
  return ReadWholeFile(fd.get(), bytes.size(), held) && held == bytes;
}

CollisionOutcome SettleNameCollision(std::string& destPath, const std::string& sourcePath,
                                     int figure, std::string* sameBytesPath,
                                     const RenameObserver& onRenamed) {
  return SettleNameCollision(
      destPath, [&sourcePath](const std::string& there) { return FilesEqual(sourcePath, there); },
      figure, sameBytesPath, onRenamed);
}

CollisionOutcome SettleNameCollision(std::string& destPath,
                                     const std::function<bool(const std::string&)>& isSame,
                                     int figure, std::string* sameBytesPath,
                                     const RenameObserver& onRenamed) {
  const bool destExists = LookUpPath(destPath) != PathKind::kNone;
  // The plain name first: the picture may be there under it although numbered names are taken
  // too (a single that a shot of the same second met later).
  bool plainCompared = false;
  if (destExists && LookUpPath(NumberedName(destPath, 0, figure)) != PathKind::kNone) {
    plainCompared = true;
    if (isSame(destPath)) {
      if (sameBytesPath)
        *sameBytesPath = destPath;
      return CollisionOutcome::kSameBytesThere;
    }
  }
  for (unsigned i = 0; i < kNumberLimit; ++i) {
    const std::string candidate = NumberedName(destPath, i, figure);
    if (LookUpPath(candidate) != PathKind::kNone) {
      if (isSame(candidate)) {
        if (sameBytesPath)
          *sameBytesPath = candidate;
        return CollisionOutcome::kSameBytesThere;
      }
      continue;
    }
    if (i > 0) {
      destPath = candidate;
      return CollisionOutcome::kTransfer;
    }
    if (!destExists)
      return CollisionOutcome::kTransfer;
    if (!plainCompared && isSame(destPath)) {
      if (sameBytesPath)
        *sameBytesPath = destPath;
      return CollisionOutcome::kSameBytesThere;
    }
    // A member of a shot keeps its name (renaming it would part it from its shot): the newcomer
    // takes the first free number.
    if (BelongsToAShot(destPath)) {
      destPath = candidate;
      return CollisionOutcome::kTransfer;
    }
    // The file under the plain name becomes number 0; if that fails it keeps its name and
    // the newcomer still takes the first free number.
    if (!RenameNoReplace(destPath, candidate) && onRenamed)
      onRenamed(destPath, candidate);
  }
  return CollisionOutcome::kNumbersExhausted;
}

}  // namespace lumidrop
