#include "engine/destination_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/file_ops.h"
#include "platform/unique_fd.h"

namespace lumidrop {
namespace {

constexpr size_t kCompareBlock = 65536;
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

// Reads up to size bytes, fewer only at the end of the file; -1 on a read error.
ssize_t ReadBlock(int fd, char* data, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::read(fd, data + filled, size - filled);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return -1;
    }
    if (got == 0)
      break;
    filled += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(filled);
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
  std::vector<char> bufferA(kCompareBlock), bufferB(kCompareBlock);
  for (;;) {
    const ssize_t gotA = ReadBlock(fdA.get(), bufferA.data(), kCompareBlock);
    const ssize_t gotB = ReadBlock(fdB.get(), bufferB.data(), kCompareBlock);
    if (gotA < 0 || gotB < 0 || gotA != gotB)
      return false;
    if (std::memcmp(bufferA.data(), bufferB.data(), static_cast<size_t>(gotA)) != 0)
      return false;
    if (gotA == 0)
      return true;
  }
}

std::string NumberedName(const std::string& path, unsigned number, int figure) {
  unsigned width = static_cast<unsigned>(figure);
  if (width > 5)
    width = 5;
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart)
    dot = path.size();
  std::string digits = std::to_string(number);
  if (digits.size() < width)
    digits.insert(0, width - digits.size(), '0');
  return path.substr(0, dot) + "_" + digits + path.substr(dot);
}

int MakeUniqueName(std::string& destPath, const std::string& sourcePath, int figure) {
  return SettleNameCollision(destPath, sourcePath, figure) == CollisionOutcome::kTransfer ? 1 : 0;
}

CollisionOutcome SettleNameCollision(std::string& destPath, const std::string& sourcePath,
                                     int figure) {
  const bool destExists = LookUpPath(destPath) != PathKind::kNone;
  for (unsigned i = 0; i < kNumberLimit; ++i) {
    const std::string candidate = NumberedName(destPath, i, figure);
    if (LookUpPath(candidate) != PathKind::kNone) {
      if (FilesEqual(sourcePath, candidate))
        return CollisionOutcome::kSameBytesThere;
      continue;
    }
    if (i > 0) {
      destPath = candidate;
      return CollisionOutcome::kTransfer;
    }
    if (!destExists)
      return CollisionOutcome::kTransfer;
    if (FilesEqual(sourcePath, destPath))
      return CollisionOutcome::kSameBytesThere;
    // The file under the plain name becomes number 0; if that fails it keeps its name and
    // the newcomer still takes the first free number.
    RenameNoReplace(destPath, candidate);
  }
  return CollisionOutcome::kNumbersExhausted;
}

}  // namespace lumidrop
