#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/transfer_log.h"
#include "engine/transfer_params.h"
#include "engine/transfer_ui.h"
#include "metadata/maker_camera_db.h"
#include "metadata/sorting_names.h"

namespace lumidrop {

using MakerCameraTables = MakerCameraDb;

// The state of one run, shared by the worker and the window that shows its progress.
// Counters and flags are atomic; the two labels sit behind one lock; everything else belongs
// to the worker until Finished is 1.
struct TransferJob {
  TransferParams Params;
  std::vector<std::string> DestFolders;  // folders that received a file, each ending in '/'
  TransferLog Log;
  std::atomic<int> TransferredCount{0};
  std::atomic<int> SkippedCount{0};
  std::atomic<int> TotalCount{0};
  std::atomic<int> ProcessedCount{0};
  std::atomic<int> CancelRequested{0};
  std::atomic<int> Finished{0};
  std::atomic<int> RunFailed{0};
  MakerCameraTables MakerCameraDb;  // loaded before the run; the worker may extend it

  // Where the run reaches the user and how it names makers and cameras; set before the run.
  TransferUi* Ui = nullptr;
  SortingNameResolver* SortingNames = nullptr;

  // Source files whose bytes this run put, or found, at the destination: the only ones that
  // may be deleted afterwards. Each is remembered with its size and write time, so a file that
  // was replaced after the run passed it is not taken for the one that was copied.
  struct SourceMark {
    std::uint64_t size = 0;
    std::int64_t writeTimeNs = 0;
    bool operator==(const SourceMark&) const = default;
  };
  std::unordered_map<std::string, SourceMark> SafeToDelete;
  bool RecordSafeToDelete = true;

  void SetLabels(std::string source, std::string dest) {
    std::lock_guard<std::mutex> lock(labelMutex_);
    sourceLabel_ = std::move(source);
    destLabel_ = std::move(dest);
  }
  std::pair<std::string, std::string> Labels() const {
    std::lock_guard<std::mutex> lock(labelMutex_);
    return {sourceLabel_, destLabel_};
  }

  // Clears counters, lists and labels before a run.
  void ResetForRun() {
    TransferredCount = 0;
    SkippedCount = 0;
    ProcessedCount = 0;
    DestFolders.clear();
    Log.Clear();
    SafeToDelete.clear();
    SetLabels({}, {});
  }

 private:
  mutable std::mutex labelMutex_;
  std::string sourceLabel_;
  std::string destLabel_;
};

// What the transfer sequence gets back from a run.
struct TransferResult {
  std::vector<std::string> DestFolders;
  std::vector<std::string> Log;
  int Transferred = 0;
  int Total = 0;
  int Skipped = 0;
};

}  // namespace lumidrop
