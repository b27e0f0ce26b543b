/*
 * Walks one open directory stream, held from constructor to destructor, and reports what kind of
 * thing an entry is, asking the filesystem only when the directory record does not say.
 */
#include "base/folder_listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace lumidrop {

FolderListing::FolderListing(const std::string& folder) : dir_(::opendir(folder.c_str())) {}

FolderListing::~FolderListing() {
  if (dir_)
    ::closedir(dir_);
}

bool FolderListing::Next(Entry& entry) {
  if (!dir_)
    return false;
  while (const struct dirent* item = ::readdir(dir_)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
      continue;
    entry.name = item->d_name;
    if (item->d_type != DT_UNKNOWN) {
      entry.isFolder = item->d_type == DT_DIR;
      entry.isLink = item->d_type == DT_LNK;
    } else {
      struct stat st;
      // The lookup is relative to the open directory. An entry that vanished meanwhile is still
      // returned, with both flags false.
      const bool found = ::fstatat(::dirfd(dir_), item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
      entry.isFolder = found && S_ISDIR(st.st_mode);
      entry.isLink = found && S_ISLNK(st.st_mode);
    }
    return true;
  }
  return false;
}

}  // namespace lumidrop
