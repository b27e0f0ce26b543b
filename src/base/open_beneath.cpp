/*
 * Opens a regular file by a relative path confined to a folder. The kernel's openat2 enforces the
 * confinement in one call; only where that call does not exist does a walk through the path's
 * parts take over. Both ways lead to the same file type check, and a failure comes back as an
 * empty descriptor.
 */
#include "base/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace lumidrop {
namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Part by part, each folder opened without following a link; the name last.
UniqueFd OpenByParts(int folderFd, const std::string& path) {
  // Owns the folder entered last, so that at stays valid for the next openat, while the caller's
  // folderFd is left open. For "a/b.jpg" the first round opens a and the second opens b.jpg
  // relative to it.
  UniqueFd folder;
  int at = folderFd;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (part == "..") {
      errno = EXDEV;
      return {};
    }
    if (slash == std::string::npos)
      return UniqueFd(::openat(at, part.c_str(), kReadFlags | O_NOFOLLOW));
    if (!part.empty() && part != ".") {
      UniqueFd next(::openat(at, part.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW));
      if (!next)
        return {};
      folder = std::move(next);
      at = folder.get();
    }
    start = slash + 1;
  }
}

}  // namespace

UniqueFd OpenFileBeneath(int folderFd, const std::string& relativePath) {
  if (relativePath.empty() || relativePath[0] == '/') {
    errno = EXDEV;
    return {};
  }
  struct open_how how {};
  how.flags = kReadFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  UniqueFd fd(
      static_cast<int>(::syscall(SYS_openat2, folderFd, relativePath.c_str(), &how, sizeof how)));
  if (!fd && errno == ENOSYS)
    fd = OpenByParts(folderFd, relativePath);
  if (!fd)
    return {};
  struct stat st;
  if (::fstat(fd.get(), &st) != 0)
    return {};
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return {};
  }
  // Reads of a regular file never block anyway; the flag only kept the open from waiting.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace lumidrop
