#include "base/file_ops.h"

#include "base/sha256.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include "base/folder_listing.h"
#include "base/unique_fd.h"

namespace lumidrop {
namespace {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::error_code WriteAll(int fd, const void* bytes, size_t size) {
  const char* data = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR)
        continue;
      return LastError();
    }
    if (done == 0)
      return std::make_error_code(std::errc::io_error);
    data += done;
    size -= static_cast<size_t>(done);
  }
  return {};
}

namespace {

// Where this thread's copies report their progress (CopyProgressScope); none by default.
thread_local std::atomic<std::uint64_t>* copyProgress = nullptr;

// What one kernel copy moves at most before the progress is told: small enough for a large
// movie to show its progress, large enough to cost nothing.
constexpr std::uint64_t kProgressStep = 4u << 20;

void AddProgress(std::uint64_t bytes) {
  if (copyProgress)
    *copyProgress += bytes;
}

std::error_code CopyByReadWrite(int in, int out, Sha256* hash, size_t firstBlock) {
  // Small at first after a kernel copy: this read then only finds the end of the file, and a
  // megabyte cleared for every file costs more than the rest of the run's own work.
  std::vector<char> buffer(firstBlock);
  for (;;) {
    const ssize_t got = ReadBlock(in, buffer.data(), buffer.size());
    if (got < 0)
      return LastError();
    if (got == 0)
      return {};
    if (hash)
      hash->Add(buffer.data(), static_cast<size_t>(got));
    if (auto ec = WriteAll(out, buffer.data(), static_cast<size_t>(got)))
      return ec;
    AddProgress(static_cast<std::uint64_t>(got));
    if (buffer.size() < (1u << 20))
      buffer.resize(1u << 20);
  }
}

// Moves the bytes in the kernel where it can (copy_file_range, then sendfile), else through
// a buffer; through a buffer when their digest is wanted.
std::error_code CopyContents(int in, int out, std::uint64_t size, Sha256* hash) {
  if (hash)
    return CopyByReadWrite(in, out, hash, 1u << 20);
  std::uint64_t copied = 0;
  bool kernelCopy = true;
  while (kernelCopy && copied < size) {
    const ssize_t done =
        ::copy_file_range(in, nullptr, out, nullptr, std::min(size - copied, kProgressStep), 0);
    if (done > 0) {
      copied += static_cast<std::uint64_t>(done);
      AddProgress(static_cast<std::uint64_t>(done));
      continue;
    }
    if (done == 0)
      break;  // the source shrank; the rest is read below
    if (errno == EINTR)
      continue;
    if (copied > 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS &&
                       errno != EOPNOTSUPP && errno != EPERM))
      return LastError();
    kernelCopy = false;
  }
  while (!kernelCopy && copied < size) {
    const ssize_t done = ::sendfile(out, in, nullptr, std::min(size - copied, kProgressStep));
    if (done > 0) {
      copied += static_cast<std::uint64_t>(done);
      AddProgress(static_cast<std::uint64_t>(done));
      continue;
    }
    if (done == 0)
      break;
    if (errno == EINTR)
      continue;
    if (copied > 0 || (errno != EINVAL && errno != ENOSYS))
      return LastError();
    break;
  }
  // Whatever is left (a filesystem without kernel copy, or a file that grew) goes through a
  // buffer from the current offsets.
  return CopyByReadWrite(in, out, nullptr, 4096);
}

}  // namespace

CopyProgressScope::CopyProgressScope(std::atomic<std::uint64_t>& bytes)
    : previous_(std::exchange(copyProgress, &bytes)) {}

CopyProgressScope::~CopyProgressScope() {
  copyProgress = previous_;
}

PathKind LookUpPath(const std::string& path) {
  struct stat st;
  // One lookup where nothing is there (the common case of a free name); a link is followed.
  if (::lstat(path.c_str(), &st) != 0)
    return PathKind::kNone;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
    return PathKind::kFile;  // a dangling link is still an entry of that name
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

std::error_code CreateTemporaryBeside(const std::string& dest, std::string& tempPath, int& fd,
                                      mode_t mode) {
  static std::atomic<unsigned> sequence{0};
  thread_local std::mt19937 random{std::random_device{}()};
  const std::string folder = FolderOf(dest);
  const std::string name = NameOf(dest);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x%04x.part", static_cast<unsigned>(random()),
                  sequence++ & 0xFFFFu);
    // Keep the temporary name short enough for any filesystem whatever the final name.
    tempPath = folder + "/." + name.substr(0, 200) + suffix;
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      // Held until the file is closed: a filesystem without locks simply does not lock it.
      ::flock(fd, LOCK_EX | LOCK_NB);
      return {};
    }
    if (errno != EEXIST)
      return LastError();
  }
  return std::make_error_code(std::errc::file_exists);
}

namespace {

bool IsTemporaryName(const std::string& name) {
  // "." NAME "." 12 hex digits ".part"
  constexpr size_t kTail = 1 + 12 + 5;
  if (name.size() < 1 + 1 + kTail || name[0] != '.' || name.compare(name.size() - 5, 5, ".part"))
    return false;
  const size_t dot = name.size() - kTail;
  if (name[dot] != '.')
    return false;
  for (size_t i = dot + 1; i < dot + 13; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(name[i]))
      return false;
  return true;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder) {
  constexpr time_t kStaleSeconds = 60;
  int removed = 0;
  FolderListing listing(folder);
  FolderListing::Entry entry;
  const time_t now = ::time(nullptr);
  while (listing.Next(entry)) {
    if (entry.isFolder || entry.isLink || !IsTemporaryName(entry.name))
      continue;
    const std::string path = folder + "/" + entry.name;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        now - st.st_mtime < kStaleSeconds)
      continue;
    // A writer holds its lock; where the filesystem has no locks the file stays.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    if (::unlink(path.c_str()) == 0)
      ++removed;
  }
  return removed;
}

namespace {

// The process's umask, read without changing it where the kernel tells it (Linux 4.7 on);
// elsewhere by setting it and setting it back.
mode_t ReadUmask() {
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found)
      return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

}  // namespace

mode_t NewFileMode() {
  static const mode_t mode = 0666 & ~ReadUmask();
  return mode;
}

std::error_code CopyFileAttributes(const struct stat& source, int destFd) {
  // As cp without -p: the card's bits (0777 on FAT, or a crafted setuid bit) never reach the
  // copy. A filesystem that refuses modes (FAT, exFAT) gives its own, and that is no failure.
  ::fchmod(destFd, NewFileMode());
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (::futimens(destFd, times) != 0)
    return LastError();
  return {};
}

std::error_code CopyFileReplacing(const std::string& source, const std::string& dest,
                                  FileId* written, bool replace, Sha256* hash) {
  // A source is never reached through a link.
  UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!in)
    return LastError();
  struct stat st;
  if (::fstat(in.get(), &st) != 0)
    return LastError();
  return CopyFileReplacing(in.get(), st, dest, written, replace, hash);
}

std::error_code CopyFileReplacing(int sourceFd, const struct stat& st, const std::string& dest,
                                  FileId* written, bool replace, Sha256* hash) {
  if (S_ISDIR(st.st_mode))
    return std::make_error_code(std::errc::is_a_directory);
  ::posix_fadvise(sourceFd, 0, 0, POSIX_FADV_SEQUENTIAL);

  if (hash)
    hash->Reset();
  return WriteThroughTemporary(
      dest, replace,
      [&](int out) {
        if (std::error_code ec =
                CopyContents(sourceFd, out, static_cast<std::uint64_t>(st.st_size), hash))
          return ec;
        return CopyFileAttributes(st, out);
      },
      written);
}

std::error_code WriteThroughTemporary(const std::string& dest, bool replace,
                                      const std::function<std::error_code(int fd)>& fill,
                                      FileId* written, mode_t mode) {
  std::string tempPath;
  int rawFd = -1;
  if (auto ec = CreateTemporaryBeside(dest, tempPath, rawFd, mode))
    return ec;
  UniqueFd out(rawFd);
  std::error_code ec = fill(out.get());
  if (!ec && written) {
    if (const auto id = IdentityOfFd(out.get()))
      *written = *id;
  }
  if (!ec)
    ec = CloseAndCommitTemporary(out.release(), tempPath, dest, replace);
  if (ec)
    ::unlink(tempPath.c_str());
  else if (written)
    *written = IdentityAfterRename(*written, dest);
  return ec;
}

std::error_code CommitTemporary(const std::string& tempPath, const std::string& dest,
                                bool replace) {
  if (!replace)
    return RenameNoReplace(tempPath, dest);
  if (::rename(tempPath.c_str(), dest.c_str()) != 0)
    return LastError();
  return {};
}

std::error_code CloseAndCommitTemporary(int fd, const std::string& tempPath,
                                        const std::string& dest, bool replace) {
  // An flock belongs to the open file, not to one descriptor: a duplicate holds it past the
  // close, whose error (a failed writeback) must still be seen.
  const UniqueFd lockHolder(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (::close(fd) != 0)
    return LastError();
  return CommitTemporary(tempPath, dest, replace);
}

bool IsNameRefused(std::error_code ec, const std::string& dest) {
  if (ec == std::errc::filename_too_long || ec == std::errc::invalid_argument ||
      ec == std::errc::illegal_byte_sequence)
    return true;
  return ec == std::errc::no_such_file_or_directory &&
         LookUpPath(FolderOf(dest)) == PathKind::kFolder;
}

bool IsSourceUnreadable(const std::string& source) {
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0)
    return false;
  if (!S_ISREG(st.st_mode))
    return true;
  const UniqueFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd)
    return errno != ENOENT;
  std::vector<char> buffer(1u << 20);
  for (;;) {
    const ssize_t got = ReadBlock(fd.get(), buffer.data(), buffer.size());
    if (got < 0)
      return true;
    if (got == 0)
      return false;
  }
}

ssize_t ReadBlock(int fd, void* into, size_t size) {
  auto* out = static_cast<unsigned char*>(into);
  size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::read(fd, out + filled, size - filled);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return -1;
    if (got == 0)
      break;
    filled += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(filled);
}

size_t ReadAt(int fd, void* into, size_t size, std::uint64_t at) {
  auto* out = static_cast<unsigned char*>(into);
  size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::pread(fd, out + filled, size - filled, static_cast<off_t>(at + filled));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    filled += static_cast<size_t>(got);
  }
  return filled;
}

bool ReadFullyAt(int fd, void* into, size_t size, std::uint64_t at) {
  return ReadAt(fd, into, size, at) == size;
}

bool ReadWholeFile(int fd, std::uint64_t size, std::vector<unsigned char>& data) {
  data.resize(size);
  return ReadFullyAt(fd, data.data(), data.size(), 0);
}

std::error_code RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return {};
  if (errno != EINVAL && errno != ENOSYS)
    return LastError();
  // A hard link refuses an existing name as atomically; the temporary name goes afterwards.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return {};
  }
  if (errno == EEXIST)
    return LastError();
  // A filesystem without either (FAT, some FUSE bridges): look first.
  if (LookUpPath(to) != PathKind::kNone)
    return std::make_error_code(std::errc::file_exists);
  if (::rename(from.c_str(), to.c_str()) != 0)
    return LastError();
  return {};
}

std::error_code MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0)
    return LastError();
  return {};
}

}  // namespace lumidrop
