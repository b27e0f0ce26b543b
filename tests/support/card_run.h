#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/run/run_rules.h"
#include "engine/run/transfer_job.h"
#include "engine/run/transfer_run.h"
#include "support/recording_transfer_ui.h"
#include "support/test_pictures.h"

namespace lumidrop::testing {

// The common ground of the run's tests: a card folder and a save folder in the test's own
// folder, and a job over them that files by year and names by the shooting time, numbers a
// taken name and records the run's error boxes. A test sets what else it needs.
class CardRunTest : public ::testing::Test {
 public:
  // card: where the run walks, under the test's folder ("card", "DCIM", "card/DCIM").
  explicit CardRunTest(std::string card = "card") : card_(dir.str() + "/" + std::move(card)) {
    std::filesystem::create_directories(card_);
    job.Params.SourceDir = card_;
    job.Params.SaveDir = save();
    job.Params.DirFormat = "@Y";
    job.Params.FilenameFormat = "@Y-@M-@D_@h-@m-@s";
    job.Params.Exts = "JPG";
    job.Params.OverWrite = CollisionMode::kCompare;
    job.Params.Figure = 2;
    job.Ui = &ui;
  }

  const std::string& card() const { return card_; }
  std::string save() const { return dir.str() + "/save"; }

  // A run as the windows start one: its counters cleared and its target files counted first.
  void Run() {
    job.ResetForRun();
    job.Progress.TotalCount = CountTargetFiles(job.Params.SourceDir, job.Params.Exts);
    RunTransfer(job);
  }

  const std::vector<std::string>& Log() const { return job.Log.Lines(); }
  bool Logged(const std::string& line) const {
    return std::find(Log().begin(), Log().end(), line) != Log().end();
  }

  // The names in a folder, sorted.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  RecordingTransferUi ui;
  TransferJob job;

 private:
  std::string card_;
};

}  // namespace lumidrop::testing
