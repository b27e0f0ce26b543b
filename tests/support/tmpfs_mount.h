#pragma once

#include <string>
#include <vector>

namespace lumidrop::testing {

// A small tmpfs mounted for one test (a full or read-only disk, a card); unmounted at the end.
// Mounting needs root: ok() is false elsewhere and the test skips.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& path, const std::string& options);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool ok() const { return mounted_; }
  // Remounts read-only.
  bool MakeReadOnly();

 private:
  std::string path_;
  bool mounted_ = false;
};

// An ext4 disk image of imageMb megabytes (sparse) in a tmpfs of only tmpfsKb kilobytes,
// mounted through a loop device at path: a disk that takes writes into its cache and loses
// them at writeback, as a failing or thin-provisioned disk does. Needs root, mkfs.ext4 and a
// loop device: ok() is false elsewhere.
class FailingDiskMount {
 public:
  FailingDiskMount(const std::string& path, const std::string& backing, int imageMb, int tmpfsKb);
  ~FailingDiskMount();
  FailingDiskMount(const FailingDiskMount&) = delete;
  FailingDiskMount& operator=(const FailingDiskMount&) = delete;
  bool ok() const { return mounted_; }

 private:
  std::string path_;
  TmpfsMount backing_;
  bool mounted_ = false;
};

// A card: a disk image of imageMb megabytes (sparse) made by mkfs (with its arguments) and
// mounted through a loop device at path with mount's -t type ("exfat-fuse", "vfat", "exfat").
// Needs root, the tools and a driver for the type: ok() is false elsewhere.
class CardImageMount {
 public:
  CardImageMount(const std::string& path, const std::string& image, int imageMb,
                 const std::vector<std::string>& mkfs, const std::string& type);
  ~CardImageMount();
  CardImageMount(const CardImageMount&) = delete;
  CardImageMount& operator=(const CardImageMount&) = delete;
  bool ok() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

bool RunningAsRoot();

// Removes a tree of any depth (paths longer than the system's limit included).
void RemoveTree(const std::string& path);

}  // namespace lumidrop::testing
