#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/run/prefetched_file.h"
#include "engine/run/shot.h"
#include "engine/run/transfer_params.h"

namespace lumidrop {

// One card file as the run's steps see it: the options of its folder, where it is, its status
// as the run reached it, what the codec threads read of it ahead (nothing without), and its
// shot (nothing for a file alone) with the paths of all the shot's files.
struct FileInHand {
  const TransferParams& p;
  const std::string& path;
  const std::string& name;
  const struct stat& st;
  PrefetchedFile* ahead = nullptr;
  Shot* shot = nullptr;
  const std::vector<std::string>& shotFiles;
};

}  // namespace lumidrop
