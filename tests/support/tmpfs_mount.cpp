/*
 * Gives tests real mounted file systems: a tmpfs, an ext4 image on a tmpfs of limited size, and a
 * card image formatted by a given command. Constructors record success in mounted_, and
 * destructors unmount only when it is set. Formatting and loop mounts run as child processes, with
 * exit status 0 as success. FailingDiskMount unmounts its image in the destructor body, before its
 * backing_ member takes down the tmpfs beneath.
 */
#include "support/tmpfs_mount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace lumidrop::testing {

bool RunningAsRoot() {
  return ::geteuid() == 0;
}

TmpfsMount::TmpfsMount(const std::string& path, const std::string& options) : path_(path) {
  std::filesystem::create_directories(path);
  mounted_ = RunningAsRoot() && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TmpfsMount::~TmpfsMount() {
  // MNT_DETACH removes the mount from the tree at once, even while files on it are open.
  if (mounted_)
    ::umount2(path_.c_str(), MNT_DETACH);
}

bool TmpfsMount::MakeReadOnly() {
  return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

namespace {

// Returns the exit status, 127 when the program cannot be started, or -1 when a signal ended it.
// The first argument must be a path, since execv does not search PATH.
int Run(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // What mkfs and mount print (or a driver missing here) is no test's business.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::execv(argv[0], const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

FailingDiskMount::FailingDiskMount(const std::string& path, const std::string& backing, int imageMb,
                                   int tmpfsKb)
    : path_(path), backing_(backing, "size=" + std::to_string(tmpfsKb) + "k") {
  if (!backing_.ok())
    return;
  const std::string image = backing + "/disk.img";
  // Fails when the image does not exist yet, and then fopen creates it.
  if (::truncate(image.c_str(), 0) != 0) {
    if (FILE* f = std::fopen(image.c_str(), "w"))
      std::fclose(f);
  }
  // Megabytes to bytes: 64 becomes 67108864. The extension is a hole that takes up no tmpfs space
  // until written.
  if (::truncate(image.c_str(), off_t{imageMb} << 20) != 0)
    return;
  std::filesystem::create_directories(path);
  // Lazy initialisation leaves most inode tables unwritten, so formatting uses less of the small
  // tmpfs.
  mounted_ = Run({"/usr/sbin/mkfs.ext4", "-q", "-F", "-E", "nodiscard,lazy_itable_init=1",
                  image.c_str()}) == 0 &&
             Run({"/usr/bin/mount", "-o", "loop", image.c_str(), path.c_str()}) == 0;
}

FailingDiskMount::~FailingDiskMount() {
  if (mounted_)
    Run({"/usr/bin/umount", "-l", path_.c_str()});
}

CardImageMount::CardImageMount(const std::string& path, const std::string& image, int imageMb,
                               const std::vector<std::string>& mkfs, const std::string& type)
    : path_(path) {
  // The list must name at least the program, as at(0) throws on an empty one.
  if (!RunningAsRoot() || ::access(mkfs.at(0).c_str(), X_OK) != 0)
    return;
  if (FILE* f = std::fopen(image.c_str(), "w"))
    std::fclose(f);
  if (::truncate(image.c_str(), off_t{imageMb} << 20) != 0)
    return;
  // Borrows the strings' characters; mkfs and image outlive the calls below.
  std::vector<const char*> format;
  for (const std::string& arg : mkfs) format.push_back(arg.c_str());
  format.push_back(image.c_str());
  std::filesystem::create_directories(path);
  mounted_ = Run(format) == 0 && Run({"/usr/bin/mount", "-o", "loop", "-t", type.c_str(),
                                      image.c_str(), path.c_str()}) == 0;
}

CardImageMount::~CardImageMount() {
  // Without -l, this fails while files on the card are open.
  if (mounted_)
    Run({"/usr/bin/umount", path_.c_str()});
}

// Returns once rm has ended; its exit status is not reported.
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
