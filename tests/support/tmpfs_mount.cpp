#include "support/tmpfs_mount.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace lumidrop::testing {

bool RunningAsRoot() {
  return ::geteuid() == 0;
}

TmpfsMount::TmpfsMount(const std::string& path, const std::string& options) : path_(path) {
  std::filesystem::create_directories(path);
  mounted_ = RunningAsRoot() && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TmpfsMount::~TmpfsMount() {
  if (mounted_)
    ::umount2(path_.c_str(), MNT_DETACH);
}

bool TmpfsMount::MakeReadOnly() {
  return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void RemoveTree(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/rm", "rm", "-rf", "--", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace lumidrop::testing
