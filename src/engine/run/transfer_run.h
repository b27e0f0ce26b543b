#pragma once

#include "engine/run/transfer_job.h"

namespace lumidrop {

enum class RunOutcome {
  kDone,    // the walk ended without error (or was cancelled)
  kFailed,  // a file or a folder failed, or a name was refused: RunFailed is 1
};

// The whole run of one job: start lines, the walk of Params.SourceDir (each folder in name
// order, each file named, settled and committed), summary lines; then Finished becomes 1 and
// CancelRequested 0.
RunOutcome RunTransfer(TransferJob& job);

}  // namespace lumidrop
