/*
 * Runs copy checks in the background, with one worker thread and one bounded queue per device.
 * Submit queues a copy, Serve checks it and files the result under the copy's identity, and Found
 * hands out steady results. One mutex guards the queues and results, and one condition variable
 * wakes submitters, workers and Drain alike, hence notify_all.
 */
#include "engine/verify/copy_verifier.h"

#include <utility>

namespace lumidrop {

CopyVerifier::CopyVerifier(DiskReadBack& readBack, size_t queuedPerDisk)
    : readBack_(readBack), queuedPerDisk_(queuedPerDisk > 0 ? queuedPerDisk : 1) {}

CopyVerifier::~CopyVerifier() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    abandon_ = true;
    for (auto& [device, disk] : disks_) disk->queue.clear();
  }
  changed_.notify_all();
  // Joined without the lock, because a worker must take it again before it can see stopping_ and
  // leave.
  for (auto& [device, disk] : disks_) disk->thread.join();
}

void CopyVerifier::Submit(CopyToCheck item) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::unique_ptr<Disk>& disk = disks_[item.copyId.device];
  if (!disk) {
    disk = std::make_unique<Disk>();
    disk->thread = std::thread([this, serving = disk.get()] { Serve(*serving); });
  }
  Disk& target = *disk;
  // The copy being read has left the queue: with a limit of 16, one can be in hand and 16 waiting
  // before Submit blocks.
  changed_.wait(lock, [&] { return stopping_ || target.queue.size() < queuedPerDisk_; });
  if (stopping_)
    return;
  target.queue.push_back(std::move(item));
  changed_.notify_all();
}

void CopyVerifier::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    // An empty queue is not enough, since the last copy may still be being read.
    for (const auto& [device, disk] : disks_)
      if (!disk->queue.empty() || disk->busy)
        return false;
    return true;
  });
}

std::optional<CopyCheck> CopyVerifier::Found(const std::string& source,
                                             const FileId& copyId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = found_.find(copyId);
  if (found == found_.end() || found->second.source != source || !found->second.check.steady)
    return std::nullopt;
  return found->second.check;
}

void CopyVerifier::Serve(Disk& disk) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !disk.queue.empty(); });
    if (stopping_)
      return;
    CopyToCheck item = std::move(disk.queue.front());
    disk.queue.pop_front();
    disk.busy = true;
    changed_.notify_all();  // room for the next
    // Released for the slow read, so that Submit and the other disks' workers can go on.
    lock.unlock();
    const CopyCheck check = CheckCopy(readBack_, item, true, &abandon_);
    lock.lock();
    // Stored before busy is cleared under the same lock, so whoever returns from Drain finds the
    // result.
    found_.insert_or_assign(item.copyId, Result{item.source, check});
    disk.busy = false;
    changed_.notify_all();
  }
}

}  // namespace lumidrop
