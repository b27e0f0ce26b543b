#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/run/transfer_job.h"
#include "engine/run/transfer_ui.h"

namespace lumidrop {

// The command line's face of a run: log lines on standard output as they are written, error
// boxes as lines "エラーN" on standard error, and a progress bar on standard error when that
// is a terminal.
class ConsoleTransferUi : public TransferUi {
 public:
  ConsoleTransferUi(TransferJob& job, std::FILE* out, std::FILE* err, bool showBar);

  void ShowTransferError(RunError error) override;
  void ShowProgressWindow() override { DrawBar(false); }

  // Prints one log line (the job's log observer).
  void PrintLogLine(const std::string& line);
  // Removes the bar at the end of the run.
  void Finish();

 private:
  void ClearBar();
  void DrawBar(bool force);

  TransferJob& job_;
  std::FILE* out_;
  std::FILE* err_;
  bool showBar_;
  bool flushEachLine_ = true;
  bool barShown_ = false;
  int lastDrawnCount_ = -1;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace lumidrop
