#pragma once

#include <optional>
#include <string>

#include "engine/transfer_job.h"

namespace lumidrop {

// Size and write time of a source file, as the run remembers it.
std::optional<TransferJob::SourceMark> ReadSourceMark(const std::string& path);

// Deletes, under folder and in listing order, the target files whose bytes the finished run
// put or found at the destination, unchanged since, writing a log line before and after each
// deletion. Destination data are flushed to disk first, and each copy is read back from the
// medium and compared with its source just before the source goes: a source whose copy
// differs or cannot be read stays, with a log line, and counts in KeptUnverifiedCount.
// Returns the number deleted.
int DeleteSourceFiles(TransferJob& job, const std::string& folder);

}  // namespace lumidrop
