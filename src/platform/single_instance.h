#pragma once

#include <QLockFile>
#include <memory>

namespace lumidrop {

// The one-instance-per-user rule: a lock file in the user's runtime folder. A lock left by a
// process that no longer runs is taken over.
class SingleInstanceLock {
 public:
  // False when another instance of this user holds the lock.
  bool Acquire();
  void Release();

 private:
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace lumidrop
