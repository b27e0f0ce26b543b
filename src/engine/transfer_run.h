#pragma once

#include "engine/transfer_job.h"

namespace lumidrop {

// The whole run of one job: start lines, the walk of Params.SourceDir, summary lines; then
// Finished becomes 1 and CancelRequested 0. Returns 1 when the walk ended without error.
int RunTransfer(TransferJob& job);

// Walks one source folder depth-first in listing order. Returns 0 (no error) or 1 (error).
int TransferFolder(TransferJob& job, const TransferParams& params);

}  // namespace lumidrop
