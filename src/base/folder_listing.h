#pragma once

#include <dirent.h>

#include <string>

namespace lumidrop {

// Reads the entries of one folder in the order the filesystem yields them, without "." and
// "..". A link is never taken for a folder, so a walk cannot run in circles.
class FolderListing {
 public:
  struct Entry {
    std::string name;
    bool isFolder = false;
    bool isLink = false;  // a symbolic link: never followed, never a picture
  };

  explicit FolderListing(const std::string& folder);
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  // False when the folder could not be opened.
  bool IsOpen() const { return dir_ != nullptr; }
  // The next entry; false at the end (or when reading fails).
  bool Next(Entry& entry);

 private:
  DIR* dir_ = nullptr;
};

}  // namespace lumidrop
