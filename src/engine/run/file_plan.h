#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "engine/run/file_in_hand.h"
#include "engine/run/stills_zones.h"
#include "metadata/destination_names.h"
#include "metadata/sorting_names.h"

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
// and names longer than a filesystem allows are shortened. Asks sortingNames (which may ask the
// user; without one, names stay as they are) for new makers and cameras, and places a time
// without a zone in the zone of the card's stills (zones, where the run has them).
FilePlan PlanFile(const FileInHand& file, SortingNameResolver* sortingNames, StillsZones* zones);

}  // namespace lumidrop
