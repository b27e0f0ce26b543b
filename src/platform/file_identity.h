#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace lumidrop {

// What makes a file the same file however it is reached: through a link, a bind mount, ".."
// or doubled separators, the device and inode stay the same.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

struct FileIdHash {
  size_t operator()(const FileId& id) const {
    return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.inode) * 31u +
                                           static_cast<unsigned long long>(id.device));
  }
};

// The identity of what path names, links followed; nothing when it cannot be looked up.
std::optional<FileId> IdentityOf(const std::string& path);

// The identity of an open file; nothing when it cannot be looked up.
std::optional<FileId> IdentityOfFd(int fd);

// Whether path (links followed) is the folder with identity folder or lies somewhere below it.
// Climbs the real parents of path, so links and bind mounts are seen through.
bool IsAtOrBelow(const std::string& path, const FileId& folder);

}  // namespace lumidrop
