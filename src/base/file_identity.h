#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace lumidrop {

// What makes a file the same file however it is reached: through a link, a bind mount, ".."
// or doubled separators, the device and inode stay the same. Some filesystems cannot be
// trusted with that: FUSE gives each spelling of a name its own inode number, FAT and exFAT
// hand out new numbers when a file is read again, and on those a name matches in any case.
// There a file is known by its place in the filesystem instead: the path from the
// filesystem's own root, links resolved, case folded (placeKey).
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  std::string placeKey;  // only on filesystems whose inode numbers are not to be trusted

  bool operator==(const FileId& other) const {
    if (device != other.device)
      return false;
    if (!placeKey.empty() || !other.placeKey.empty())
      return placeKey == other.placeKey;
    return inode == other.inode;
  }
};

struct FileIdHash {
  size_t operator()(const FileId& id) const {
    const size_t device = std::hash<unsigned long long>()(id.device);
    if (!id.placeKey.empty())
      return std::hash<std::string>()(id.placeKey) * 31u + device;
    return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.inode)) * 31u +
           device;
  }
};

// The identity of what path names, links followed; nothing when it cannot be looked up.
std::optional<FileId> IdentityOf(const std::string& path);

// The identity of path, whose status (lstat or stat) the caller has just read.
FileId IdentityOf(const std::string& path, const struct stat& status);

// The identity of an open file; nothing when it cannot be looked up.
std::optional<FileId> IdentityOfFd(int fd);

// The identity of a file that had identity before and has just been renamed to path: the same
// inode, but on filesystems known by place, its new place.
FileId IdentityAfterRename(const FileId& before, const std::string& path);

// Whether path (links followed) is the folder with identity folder or lies somewhere below it.
// Climbs the real parents of path, so links and bind mounts are seen through.
bool IsAtOrBelow(const std::string& path, const FileId& folder);

// Whether the filesystem that holds the open file fd (or path) gives its files inode numbers
// that stay theirs however and whenever they are reached.
bool HasTrustworthyInodes(int fd);
bool HasTrustworthyInodes(const std::string& path);

}  // namespace lumidrop
