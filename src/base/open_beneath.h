#pragma once

#include <string>

#include "base/unique_fd.h"

namespace lumidrop {

// Opens relativePath for reading beneath the folder open as folderFd, never leaving it: no
// absolute path, no "..", no link that leads out of it (openat2 with RESOLVE_BENEATH; where the
// kernel lacks it, every part is opened without following links at all). Only a regular file
// is opened, never a FIFO or a device, and opening never blocks. An empty descriptor when it
// cannot be opened so, errno telling why.
UniqueFd OpenFileBeneath(int folderFd, const std::string& relativePath);

}  // namespace lumidrop
