/*
 * Looks files up by device and inode, so that two spellings of one place compare equal.
 * Containment is answered by comparing those pairs on the way up to the root.
 */
#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace lumidrop {
namespace {

FileId IdOf(const struct stat& st) {
  return FileId{st.st_dev, st.st_ino};
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

}  // namespace

std::optional<FileId> IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  return IdOf(st);
}

std::optional<FileId> IdentityOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return std::nullopt;
  return IdOf(st);
}

bool IsAtOrBelow(const std::string& path, const FileId& folder) {
  // The resolved path has no links and no "..", so its text parents are its real parents.
  const std::unique_ptr<char, FreeDeleter> resolved(::realpath(path.c_str(), nullptr));
  if (!resolved)
    return false;
  std::string current = resolved.get();
  for (;;) {
    // A failed lookup is an empty optional, which equals no FileId, so the climb goes on.
    if (IdentityOf(current) == folder)
      return true;
    if (current == "/")
      return false;
    const size_t slash = current.rfind('/');
    // For "/media" the slash is at 0, and substr(0, 0) would be empty.
    current = slash == 0 ? std::string("/") : current.substr(0, slash);
  }
}

}  // namespace lumidrop
