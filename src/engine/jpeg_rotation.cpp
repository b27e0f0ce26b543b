/*
 * Turns a JPEG with TurboJPEG on its compressed coefficients and puts the result in place by
 * renaming a finished temporary file. RotateJpegLossless reads the source into memory, has
 * TransformJpeg make the new bytes, and then writes them with the source's attributes. A failure
 * on the way leaves the old destination as it was.
 */
#include "engine/jpeg_rotation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/file_ops.h"
#include "platform/unique_fd.h"

namespace lumidrop {
namespace {

struct TjHandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleCloser>;

struct TjBufferFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferFree>;

// Reads up to the size fstat gave. A file that has shrunk since then ends early and fails, and
// bytes added later are not read.
bool ReadWholeFile(int fd, std::uint64_t size, std::vector<unsigned char>& data) {
  data.resize(size);
  size_t filled = 0;
  while (filled < data.size()) {
    const ssize_t got = ::read(fd, data.data() + filled, data.size() - filled);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    filled += static_cast<size_t>(got);
  }
  return true;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      return false;
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

int TransformForOrientation(unsigned orientation) {
  switch (orientation) {
    case 2:
      return TJXOP_HFLIP;
    case 3:
      return TJXOP_ROT180;
    case 4:
      return TJXOP_VFLIP;
    case 6:
      return TJXOP_ROT90;
    case 8:
      return TJXOP_ROT270;
    default:
      return TJXOP_NONE;
  }
}

std::optional<std::vector<unsigned char>> TransformJpeg(unsigned orientation,
                                                        std::span<const unsigned char> jpeg) {
  TjHandle handle(tjInitTransform());
  if (!handle || jpeg.empty())
    return std::nullopt;
  tjtransform transform{};
  transform.op = TransformForOrientation(orientation);
  // No trimming, no grey scale; markers are copied unless TJXOPT_COPYNONE is given, and
  // warnings do not stop the transformation without TJFLAG_STOPONWARNING.
  transform.options = 0;
  // A null pointer makes TurboJPEG allocate the output buffer itself, which must then be released
  // with tjFree.
  unsigned char* rawResult = nullptr;
  unsigned long resultSize = 0;
  const int rc = tjTransform(handle.get(), jpeg.data(), jpeg.size(), 1, &rawResult, &resultSize,
                             &transform, 0);
  // Ownership is taken before the checks, so each return below frees the buffer.
  TjBuffer result(rawResult);
  // A mere warning also gives a nonzero rc, but its output is kept.
  if (rc != 0 && tjGetErrorCode(handle.get()) != TJERR_WARNING)
    return std::nullopt;
  if (!result || resultSize == 0)
    return std::nullopt;
  return std::vector<unsigned char>(result.get(), result.get() + resultSize);
}

bool RotateJpegLossless(unsigned orientation, const std::string& sourcePath,
                        const std::string& destPath, FileId* written) {
  UniqueFd in(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in)
    return false;
  struct stat st;
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  std::vector<unsigned char> source;
  if (!ReadWholeFile(in.get(), static_cast<std::uint64_t>(st.st_size), source))
    return false;
  // The source is wholly in memory from here on, so destPath may even name the same file.
  in.reset();

  const auto result = TransformJpeg(orientation, source);
  if (!result)
    return false;

  std::string tempPath;
  int rawFd = -1;
  // This call and CopyFileAttributes give a true value on failure, not on success.
  if (CreateTemporaryBeside(destPath, tempPath, rawFd))
    return false;
  UniqueFd out(rawFd);
  // The attributes come after the data, because a later write would change the modification time
  // again.
  bool ok =
      WriteAll(out.get(), result->data(), result->size()) && !CopyFileAttributes(st, out.get());
  // The identity is taken from the open descriptor and survives the rename. Closing or renaming
  // can still fail, so written counts only when the function returns true.
  if (ok && written) {
    if (const auto id = IdentityOfFd(out.get()))
      *written = *id;
  }
  // close stands first so that it runs even after a failed write, and it may report a delayed
  // write error. release keeps UniqueFd from closing the descriptor twice.
  ok = ::close(out.release()) == 0 && ok;
  ok = ok && ::rename(tempPath.c_str(), destPath.c_str()) == 0;
  if (!ok)
    ::unlink(tempPath.c_str());
  return ok;
}

}  // namespace lumidrop
