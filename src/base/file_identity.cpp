#include "base/file_identity.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <wctype.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace lumidrop {
namespace {

// Filesystems whose inode numbers say nothing lasting: FUSE numbers each name as it is looked
// up (two spellings, two numbers; a number forgotten is given anew), FAT and exFAT number a
// file each time it is read into memory, the NTFS drivers and SMB shares follow Windows' case
// rules (and a share mounted without server inode numbers numbers its files itself).
constexpr unsigned long kFuseMagic = 0x65735546;
constexpr unsigned long kMsdosMagic = 0x4d44;
constexpr unsigned long kExfatMagic = 0x2011BAB0;
constexpr unsigned long kNtfsMagic = 0x5346544e;
constexpr unsigned long kNtfs3Magic = 0x7366746e;
constexpr unsigned long kCifsMagic = 0xFF534D42;
constexpr unsigned long kSmb2Magic = 0xFE534D42;

bool IsTrustworthy(const struct statfs& fs) {
  switch (static_cast<unsigned long>(fs.f_type)) {
    case kFuseMagic:
    case kMsdosMagic:
    case kExfatMagic:
    case kNtfsMagic:
    case kNtfs3Magic:
    case kCifsMagic:
    case kSmb2Magic:
      return false;
    default:
      return true;
  }
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

std::string RealPathOf(const std::string& path) {
  const std::unique_ptr<char, FreeDeleter> resolved(::realpath(path.c_str(), nullptr));
  return resolved ? std::string(resolved.get()) : std::string();
}

// A mount point as /proc/self/mountinfo spells it: space, tab, newline and backslash octal.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string octal = field.substr(i + 1, 3);
      if (octal.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(octal, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Whether path is prefix or lies below it, by whole components.
bool IsPathAtOrBelow(const std::string& path, const std::string& prefix) {
  if (prefix == "/")
    return true;
  return path.compare(0, prefix.size(), prefix) == 0 &&
         (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// The path of resolved (a real path on device) from its filesystem's own root: one folder of
// a disk mounted twice, or bind-mounted elsewhere, is one place.
std::string PathInFilesystem(const std::string& resolved, dev_t device) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line, best, bestRoot;
  bool found = false;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, majorMinor, root, mountPoint;
    if (!(fields >> id >> parent >> majorMinor >> root >> mountPoint))
      continue;
    unsigned major = 0, minor = 0;
    if (std::sscanf(majorMinor.c_str(), "%u:%u", &major, &minor) != 2 ||
        ::makedev(major, minor) != device)
      continue;
    mountPoint = UnescapeMountField(mountPoint);
    if (!IsPathAtOrBelow(resolved, mountPoint) || (found && mountPoint.size() <= best.size()))
      continue;
    found = true;
    best = mountPoint;
    bestRoot = UnescapeMountField(root);
  }
  if (!found)
    return resolved;
  std::string rest = best == "/" ? resolved : resolved.substr(best.size());
  if (bestRoot == "/")
    return rest.empty() ? std::string("/") : rest;
  return bestRoot + rest;
}

void AppendUtf8(std::string& out, wint_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Names matched in any case (as FAT and exFAT match them, by an upper-case table) are one
// name: every letter is folded to upper case. Bytes that are no UTF-8 are kept.
std::string FoldCase(const std::string& text) {
  static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    wint_t c = length == 1   ? lead
               : length == 2 ? lead & 0x1F
               : length == 3 ? lead & 0x0F
                             : lead & 0x07;
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (length == 0) {
      out += text[i++];
      continue;
    }
    AppendUtf8(out, unicode ? ::towupper_l(c, unicode) : (c < 0x80 ? ::toupper(c) : c));
    i += length;
  }
  return out;
}

std::string PlaceKeyOf(const std::string& resolved, dev_t device) {
  return FoldCase(PathInFilesystem(resolved, device));
}

// The real path of path: links resolved, except a link that is the last component itself
// (status says so), which is its own file.
std::string RealPathKeeping(const std::string& path, const struct stat& status) {
  if (!S_ISLNK(status.st_mode))
    return RealPathOf(path);
  const size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const std::string realParent = RealPathOf(parent);
  if (realParent.empty())
    return std::string();
  return (realParent == "/" ? "" : realParent) + "/" + path.substr(slash + 1);
}

FileId IdOf(const struct stat& st) {
  return FileId{st.st_dev, st.st_ino, {}};
}

}  // namespace

bool HasTrustworthyInodes(int fd) {
  struct statfs fs;
  return ::fstatfs(fd, &fs) != 0 || IsTrustworthy(fs);
}

bool HasTrustworthyInodes(const std::string& path) {
  struct statfs fs;
  return ::statfs(path.c_str(), &fs) != 0 || IsTrustworthy(fs);
}

FileId IdentityOf(const std::string& path, const struct stat& status) {
  FileId id = IdOf(status);
  if (HasTrustworthyInodes(path))
    return id;
  std::string resolved = RealPathKeeping(path, status);
  // A file that vanished meanwhile is still known by the name it was reached by.
  id.placeKey = PlaceKeyOf(resolved.empty() ? path : resolved, status.st_dev);
  return id;
}

std::optional<FileId> IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  FileId id = IdOf(st);
  if (HasTrustworthyInodes(path))
    return id;
  const std::string resolved = RealPathOf(path);
  id.placeKey = PlaceKeyOf(resolved.empty() ? path : resolved, st.st_dev);
  return id;
}

std::optional<FileId> IdentityOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return std::nullopt;
  FileId id = IdOf(st);
  if (HasTrustworthyInodes(fd))
    return id;
  // The kernel knows the path the file was opened by, as spelled then.
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string target(4096, '\0');
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) >= target.size())
    return std::nullopt;
  target.resize(static_cast<size_t>(length));
  id.placeKey = PlaceKeyOf(target, st.st_dev);
  return id;
}

FileId IdentityAfterRename(const FileId& before, const std::string& path) {
  if (before.placeKey.empty())
    return before;
  FileId after = before;
  const std::string resolved = RealPathOf(path);
  after.placeKey = PlaceKeyOf(resolved.empty() ? path : resolved, before.device);
  return after;
}

bool IsAtOrBelow(const std::string& path, const FileId& folder) {
  // The resolved path has no links and no "..", so its text parents are its real parents.
  std::string current = RealPathOf(path);
  if (current.empty())
    return false;
  for (;;) {
    if (IdentityOf(current) == folder)
      return true;
    if (current == "/")
      return false;
    const size_t slash = current.rfind('/');
    current = slash == 0 ? std::string("/") : current.substr(0, slash);
  }
}

}  // namespace lumidrop
