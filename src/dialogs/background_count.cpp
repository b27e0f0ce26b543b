/*
 * Counts a folder's transfer files through RunServingEvents; the lambda writes into this frame's
 * count, which is read after that call returns.
 */
#include "dialogs/background_count.h"

#include "dialogs/serve_events.h"
#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"

namespace lumidrop {

int CountTargetFilesServingEvents(const std::string& folder, const std::string& exts,
                                  const std::string& saveDir, std::uint64_t* bytes) {
  int count = 0;
  RunServingEvents([&] { count = CountTargetFiles(folder, exts, saveDir, bytes); });
  return count;
}

}  // namespace lumidrop
