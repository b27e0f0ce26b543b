#pragma once

#include <cstdint>
#include <string>

namespace lumidrop {

// CountTargetFiles on a thread of its own, while the window thread goes on serving its events
// (timers, the tray, repaints): a camera's or phone's folder on the desktop's virtual
// filesystem can take seconds to list, and the program must not freeze meanwhile.
int CountTargetFilesServingEvents(const std::string& folder, const std::string& exts,
                                  const std::string& saveDir, std::uint64_t* bytes = nullptr);

}  // namespace lumidrop
