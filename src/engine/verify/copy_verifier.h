#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/disk_read_back.h"
#include "engine/verify/copy_check.h"

namespace lumidrop {

// Reads copies back from their disks while the run copies the next files: one thread per disk,
// so a slow disk never holds up a fast one, each with a bounded queue (a run that outpaces its
// disks waits for them). The deletion takes what was found, where neither file changed since,
// and reads back itself whatever was not.
class CopyVerifier {
 public:
  explicit CopyVerifier(DiskReadBack& readBack, size_t queuedPerDisk = 16);
  ~CopyVerifier();  // drops what waits and ends the read-back in hand early
  CopyVerifier(const CopyVerifier&) = delete;
  CopyVerifier& operator=(const CopyVerifier&) = delete;

  // Queues one copy to read back; waits while its disk has queuedPerDisk waiting.
  void Submit(CopyToCheck item);

  // Waits until every queued copy has been read back.
  void Drain();

  // What the read-back found for the copy copyId of source, where it was read back steadily.
  std::optional<CopyCheck> Found(const std::string& source, const FileId& copyId) const;

 private:
  struct Disk {
    std::deque<CopyToCheck> queue;
    bool busy = false;
    std::thread thread;
  };
  struct Result {
    std::string source;
    CopyCheck check;
  };
  void Serve(Disk& disk);

  DiskReadBack& readBack_;
  const size_t queuedPerDisk_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // work queued, room made, work done, stopping
  bool stopping_ = false;
  std::atomic<bool> abandon_{false};  // ends the read-back in hand early
  std::map<dev_t, std::unique_ptr<Disk>> disks_;
  std::unordered_map<FileId, Result, FileIdHash> found_;  // by the copy
};

}  // namespace lumidrop
