#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "engine/run/prefetched_file.h"
#include "engine/run/shot.h"
#include "engine/run/transfer_job.h"
#include "metadata/destination_names.h"

namespace lumidrop {

// The plan step of a run: what one file is called at the destination.
struct FilePlan {
  bool prefetched = false;  // the read-ahead is this file's (it was not renamed or replaced since)
  std::optional<DestinationNames> names;  // nothing when the file can no longer be found
  std::string destFolder;                 // ends in '/'
  std::string destPath;                   // the plain name, before any collision
};

// Names a file from its facts (read ahead where the read-ahead is still the file at path; a
// member of a shot takes its shot's time, maker and model): its folder from the folder template
// when sorting, its name from the file name template when renaming, else its own name. Levels
// and names longer than a filesystem allows are shortened. Asks the sorting-name resolver
// (which may ask the user) for new makers and cameras.
FilePlan PlanFile(TransferJob& job, const TransferParams& p, const std::string& path,
                  const std::string& name, const struct stat& st, PrefetchedFile* ahead,
                  const Shot* shot);

}  // namespace lumidrop
