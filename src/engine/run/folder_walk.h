#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/folder_listing.h"
#include "engine/run/prefetched_file.h"
#include "engine/run/transfer_job.h"

namespace lumidrop {

// The walk, the first step of a run: one folder's entries in name order, grouped into shots,
// with the files ahead read (and their pictures turned) by the codec threads.

// One entry of a folder's listing, read ahead of the one the run is at: its status, and for a
// target file the work of the codec threads on it.
struct AheadEntry {
  std::string name;
  std::string path;
  bool isFolder = false;
  bool target = false;  // a file that passes the extension test
  bool found = false;   // its status could be read
  struct stat status {};
  std::shared_ptr<PrefetchedFile> prefetched;
  std::function<void()> work;  // the read-ahead, until it is started
  std::uint64_t weight = 0;    // the memory it may take (WeighPrefetch)
  bool started = false;
  std::shared_future<void> ready;
};

// A folder's listing with a window of target files read ahead: while the run commits one file,
// the codec threads read the heads of the next ones, digest them and turn their pictures. The
// window never reaches past a subfolder (it is walked when its entry comes), holds at most four
// files a codec thread, and starts work on them in walk order only while what they may take
// together stays within kReadAheadBudget. Without codec threads each file is read when the run
// reaches it.
class FolderWalk {
 public:
  FolderWalk(TransferJob& job, const TransferParams& params);
  // Work read ahead and not used (a cancel, an error) is left to the pool: it owns what it
  // reads, and the run's end drops what has not started.
  bool IsOpen() const { return open_; }

  // The target files of the folder that make one shot with name: itself and those that share
  // its name without the extension, in name order.
  const std::vector<std::string>& ShotOf(const std::string& name) { return shots_[name]; }

  // Whether the shot of name is among those the user chose (every shot without a choice).
  bool IsChosen(const std::string& name) { return ShotIsChosen(job_.Chosen, ShotOf(name)); }

  // Whether the shot of name travels by the run's minimum size: decided once for all its files,
  // when the first of them comes up (status: that file's own, already looked at; only the
  // shot's other files are looked at here).
  bool ReachesMinimumSize(const std::string& name, const struct stat& status);

  // The next entry in listing order; nothing at the end.
  AheadEntry* Next();

  // The entry's read-ahead, once the codec threads are done with it; nothing without one.
  PrefetchedFile* Prefetched(AheadEntry& entry);

 private:
  void Fill();

  void StartWithinBudget();

  void Start(AheadEntry& entry, bool here);

  TransferJob& job_;
  const TransferParams& params_;
  bool open_ = false;
  std::vector<FolderListing::Entry> sorted_;
  size_t next_ = 0;
  std::unordered_map<std::string, std::vector<std::string>> shots_;  // by name: its shot's paths
  std::unordered_map<std::string, bool> shotSizes_;                  // by the shot's first path
  std::deque<AheadEntry> window_;
  std::uint64_t inFlight_ = 0;  // the weight of the entries started and not yet passed
  bool ended_ = false;
};

}  // namespace lumidrop
