#pragma once

#include <optional>
#include <string>

#include "engine/transfer_job.h"

namespace lumidrop {

// Size and write time of a source file, as the run remembers it.
std::optional<TransferJob::SourceMark> ReadSourceMark(const std::string& path);

// Deletes, under folder and in listing order, the target files whose bytes the finished run
// put or found at the destination, unchanged since, writing a log line before and after each
// deletion. Destination data are flushed to disk first. Returns the number deleted.
int DeleteSourceFiles(TransferJob& job, const std::string& folder);

}  // namespace lumidrop
