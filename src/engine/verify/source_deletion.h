#pragma once

#include <optional>
#include <string>

#include "engine/run/transfer_job.h"

namespace lumidrop {

// Deletes, under folder and in the order the run copied them, the target files whose bytes the
// finished run put or found at the destination, unchanged since, writing a log line before and
// after each deletion. Destination data are flushed to disk first, and each copy is read back
// from the medium and compared with its source just before the source goes: a source whose copy
// differs or cannot be read stays, with a log line, and counts in KeptUnverifiedCount. A source
// that cannot be deleted, or is gone when its turn comes (a card pulled out), is a failure line
// and counts in DeletionFailedCount. Returns the number deleted.
int DeleteSourceFiles(TransferJob& job, const std::string& folder);

}  // namespace lumidrop
