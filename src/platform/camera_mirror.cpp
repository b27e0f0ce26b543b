#include "platform/camera_mirror.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/unique_fd.h"
#include "engine/run/transfer_filter.h"
#include "metadata/sidecar_names.h"

namespace lumidrop {

namespace fs = std::filesystem;

namespace {

constexpr char kMirrorPrefix[] = "camera-";

std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

// Room kept free on the mirror's disk beyond the files themselves.
constexpr std::uint64_t kDiskReserve = 64ull << 20;

// "camera-PID-XXXXXX": the process that made it, when it names one.
pid_t OwnerOf(const std::string& name) {
  if (name.rfind(kMirrorPrefix, 0) != 0)
    return -1;
  const std::string rest = name.substr(sizeof(kMirrorPrefix) - 1);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos)
    return -1;
  pid_t pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9' || pid > 4'000'000)
      return -1;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

// Unreadable files in a row that mean the camera is gone.
constexpr int kFailuresForGone = 3;

std::string ShotKey(const CameraFileEntry& file) {
  return file.folder + "/" + std::string(ShotStem(file.name));
}

}  // namespace

bool ImportTakesCameraFile(const CameraFileEntry& file, const std::string& exts, bool onlyDcim) {
  if (file.folder.find("/.") != std::string::npos || !MatchesTransferExtension(exts, file.name))
    return false;
  return !onlyDcim || (file.folder + "/").find("/DCIM/") != std::string::npos;
}

std::string CameraMirrorParent() {
  const char* cache = ::getenv("XDG_CACHE_HOME");
  const char* home = ::getenv("HOME");
  fs::path parent;
  if (cache && cache[0] == '/')
    parent = fs::path(cache) / "lumidrop";
  else
    parent = fs::path(home && home[0] ? home : "/tmp") / ".cache" / "lumidrop";
  std::error_code ec;
  fs::create_directories(parent, ec);
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = OwnerOf(it->path().filename().string());
    if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
  return parent.string();
}

CameraMirror::CameraMirror(CameraDevice& camera, std::string parent)
    : camera_(camera), parent_(std::move(parent)) {}

CameraMirror::~CameraMirror() {
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

std::error_code CameraMirror::Create() {
  std::string pattern = parent_ + "/" + kMirrorPrefix + std::to_string(::getpid()) + "-XXXXXX";
  if (!::mkdtemp(pattern.data()))
    return LastError();
  folder_ = pattern;
  return {};
}

CameraMirror::FillResult CameraMirror::Fill(
    const std::vector<CameraFileEntry>& files,
    const std::function<bool(std::uint64_t, std::uint64_t)>& progress) {
  FillResult result;
  std::uint64_t total = 0;
  for (const CameraFileEntry& file : files) total += file.size;
  struct statvfs disk {};
  if (::statvfs(folder_.c_str(), &disk) != 0) {
    result.error = LastError();
    return result;
  }
  if (std::uint64_t(disk.f_bavail) * disk.f_frsize < total + kDiskReserve) {
    result.error = std::make_error_code(std::errc::no_space_on_device);
    return result;
  }
  int failedInRow = 0;
  for (const CameraFileEntry& file : files) {
    const std::string path = folder_ + (file.folder == "/" ? "" : file.folder) + "/" + file.name;
    if (std::error_code error = ReadOne(file, path)) {
      // A file gone since the listing and a camera gone altogether may give the same error:
      // one is passed over, several in a row are the camera's end.
      result.unread.push_back(file);
      heldShots_.insert(ShotKey(file));
      if (!IsCameraFileMissing(error) && ++failedInRow >= kFailuresForGone) {
        result.error = error;
        return result;
      }
      continue;
    }
    failedInRow = 0;
    byPath_[path] = file;
    ++result.copied;
    result.bytes += file.size;
    if (progress && !progress(result.bytes, total)) {
      result.error = std::make_error_code(std::errc::operation_canceled);
      return result;
    }
  }
  return result;
}

std::error_code CameraMirror::ReadOne(const CameraFileEntry& file, const std::string& path) {
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error)
    return error;
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd)
    return LastError();
  error = camera_.Download(file, fd.get());
  struct stat written {};
  if (!error && ::fstat(fd.get(), &written) != 0)
    error = LastError();
  // A camera that says how long the file is must give all of it (a cable pulled mid-file).
  if (!error && file.size != 0 && std::uint64_t(written.st_size) != file.size)
    error = std::make_error_code(std::errc::io_error);
  if (!error && file.modified != 0) {
    const struct timespec times[2] = {{file.modified, 0}, {file.modified, 0}};
    if (::futimens(fd.get(), times) != 0)
      error = LastError();
  }
  if (error)
    ::unlink(path.c_str());
  return error;
}

const CameraFileEntry* CameraMirror::CameraFileOf(const std::string& path) const {
  const auto found = byPath_.find(path);
  return found == byPath_.end() ? nullptr : &found->second;
}

std::string CameraMirror::ShownText(std::string text) const {
  if (folder_.empty())
    return text;
  for (size_t at = text.find(folder_); at != std::string::npos;
       at = text.find(folder_, at + camera_.Port().size()))
    text.replace(at, folder_.size(), camera_.Port());
  return text;
}

std::error_code CameraMirror::RemoveFromCamera(const std::string& path) {
  const CameraFileEntry* file = CameraFileOf(path);
  if (!file)
    return std::make_error_code(std::errc::no_such_file_or_directory);
  if (heldShots_.count(ShotKey(*file)))
    return std::make_error_code(std::errc::operation_not_permitted);
  struct stat copy {};
  if (::lstat(path.c_str(), &copy) != 0)
    return LastError();
  // The file on the camera must still be the one that was read: another with the same name
  // (taken since, or the card changed) is not ours to delete. Asked of the camera itself, not
  // of what it said when the files were listed.
  if (!refreshed_) {
    if (std::error_code error = camera_.Refresh())
      return error;
    refreshed_ = true;
  }
  CameraFileEntry now;
  if (std::error_code error = camera_.Describe(file->folder, file->name, now))
    return error;
  if ((now.size != 0 && now.size != std::uint64_t(copy.st_size)) || now.modified != file->modified)
    return std::error_code(ESTALE, std::generic_category());
  if (std::error_code error = camera_.Delete(*file))
    return error;
  ::unlink(path.c_str());
  byPath_.erase(path);
  return {};
}

}  // namespace lumidrop
