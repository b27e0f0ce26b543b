#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_identity.h"

namespace lumidrop {

class Sha256;

// What a directory lookup of an exact path finds.
enum class PathKind { kNone, kFile, kFolder };
PathKind LookUpPath(const std::string& path);

// Copies contents and the access and write times of source to dest (the permission bits are a
// new file's),
// replacing an existing dest. The bytes go to a hidden file beside dest that is renamed
// over it only when complete, so a failed copy never leaves a partial file under dest.
// written, when given, receives the identity of the new file.
// With replace false the copy never replaces a name that exists when it is committed (another
// import may have written it since the name was chosen): the error is then file_exists and
// nothing is left behind. hash, when given, receives the bytes written (the copy then goes
// through a buffer rather than the kernel).
[[nodiscard]] std::error_code CopyFileReplacing(const std::string& source, const std::string& dest,
                                                FileId* written = nullptr, bool replace = true,
                                                Sha256* hash = nullptr);
// The same from a source already open, not read from yet (its offset at the start; pread does
// not move it), whose status is known.
[[nodiscard]] std::error_code CopyFileReplacing(int sourceFd, const struct stat& status,
                                                const std::string& dest, FileId* written = nullptr,
                                                bool replace = true, Sha256* hash = nullptr);

// Whether an error in writing dest says that its filesystem refuses the name (too long, or
// characters it cannot store, as FAT and exFAT refuse ':' and bytes that are no UTF-8; exFAT
// through FUSE says "no such file" for them, while dest's folder is there), not that the disk
// failed.
bool IsNameRefused(std::error_code ec, const std::string& dest);

// After a copy failed: whether its source is still there but cannot be read to its end (a
// failing card, a file without read access), which tells the card's fault from the save
// disk's. A source that is gone (a card pulled out) is not called unreadable.
bool IsSourceUnreadable(const std::string& source);

// Moves a finished temporary file to its name: over what is there when replace is true, else
// only to a free name (file_exists otherwise).
[[nodiscard]] std::error_code CommitTemporary(const std::string& tempPath, const std::string& dest,
                                              bool replace);

// Closes a finished temporary file (a close error, a writeback failure, is returned) and moves
// it to its name as CommitTemporary does. Its lock is held until it has its name, so that no
// other import takes it for one that a killed import left behind.
[[nodiscard]] std::error_code CloseAndCommitTemporary(int fd, const std::string& tempPath,
                                                      const std::string& dest, bool replace);

// Creates a hidden temporary file in the folder of dest for writing a result that is later
// moved over dest; tempPath receives its path. mode is reduced by the umask as for any new file.
// The file is locked (flock) while it is open, so that RemoveStaleTemporaries leaves it alone;
// CloseAndCommitTemporary keeps the lock until its rename.
[[nodiscard]] std::error_code CreateTemporaryBeside(const std::string& dest, std::string& tempPath,
                                                    int& fd, mode_t mode = 0600);

// The one way a new file reaches its name: a hidden temporary beside dest (CreateTemporaryBeside,
// mode), filled by fill, closed and moved to dest (CloseAndCommitTemporary; over what is there
// only with replace). A temporary that fails anywhere is removed, so no partial file is ever
// left under dest or beside it. written, when given, receives the new file's identity.
[[nodiscard]] std::error_code WriteThroughTemporary(
    const std::string& dest, bool replace, const std::function<std::error_code(int fd)>& fill,
    FileId* written = nullptr, mode_t mode = 0600);

// Removes from folder the temporary files that CreateTemporaryBeside made and nobody finished:
// of its pattern (".NAME.<12 hex digits>.part"), last written more than a minute ago, and not
// locked by a writer (an import that runs). Returns how many went.
int RemoveStaleTemporaries(const std::string& folder);

// The permission bits of a new file: 0666 less the umask, as any program's new file.
mode_t NewFileMode();

// Gives dest the permission bits of a new file (NewFileMode; a filesystem that refuses them is
// no error) and the access and write times of the source file status.
[[nodiscard]] std::error_code CopyFileAttributes(const struct stat& source, int destFd);

// Writes all size bytes to fd, going on after short writes and interruptions.
[[nodiscard]] std::error_code WriteAll(int fd, const void* data, size_t size);

// Reads up to size bytes at offset at of an open file (pread: its offset stays where it is),
// going on after short reads and interruptions; returns how many it read (fewer at the end of
// the file or at an error).
size_t ReadAt(int fd, void* into, size_t size, std::uint64_t at);
// Reads up to size bytes from an open file's offset on (read: the offset moves), going on after
// short reads and interruptions; fewer only at the end of the file; -1 on a read error.
ssize_t ReadBlock(int fd, void* into, size_t size);
// The same when all size bytes at at are wanted: false when fewer could be read.
bool ReadFullyAt(int fd, void* into, size_t size, std::uint64_t at);

// Reads the first size bytes of an open file into data (pread, so the file's offset stays at
// the start); false when fewer could be read.
bool ReadWholeFile(int fd, std::uint64_t size, std::vector<unsigned char>& data);

// While it lives, the bytes this thread's copies (CopyFileReplacing) move are added to bytes as
// they go, a few megabytes at a time: the progress within one large file.
class CopyProgressScope {
 public:
  explicit CopyProgressScope(std::atomic<std::uint64_t>& bytes);
  ~CopyProgressScope();
  CopyProgressScope(const CopyProgressScope&) = delete;
  CopyProgressScope& operator=(const CopyProgressScope&) = delete;

 private:
  std::atomic<std::uint64_t>* previous_;
};

// Renames from to to unless something exists at to: atomically where the filesystem can
// (renameat2 RENAME_NOREPLACE, else a hard link and an unlink), else by looking first.
[[nodiscard]] std::error_code RenameNoReplace(const std::string& from, const std::string& to);

// Creates one folder.
[[nodiscard]] std::error_code MakeFolder(const std::string& path);

}  // namespace lumidrop
