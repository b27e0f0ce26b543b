// The run with codec threads reading ahead behaves exactly as the run that takes one file at a
// time: the same log, files, counters, boxes and outcome; a cancel leaves nothing half done.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "engine/run/transfer_run.h"
#include "support/recording_transfer_ui.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using testing::ExifFields;

void Picture(const fs::path& path, const std::string& time, std::uint16_t orientation, int seed,
             int width = 64, int height = 48) {
  ExifFields f{true, "Canon", "IXY", orientation, "2006:01:02 " + time};
  fs::create_directories(path.parent_path());
  testing::WriteBytes(path, testing::MakeJpeg(width, height, &f, seed));
}

// Everything a run leaves: its log (the save folder written as SAVE), its counters and boxes,
// and every file it wrote with its bytes.
struct RunRecord {
  std::vector<std::string> log;
  std::vector<int> errors;
  int transferred = 0, skipped = 0, processed = 0, failed = 0;
  std::map<std::string, std::vector<std::uint8_t>> files;
  bool operator==(const RunRecord&) const = default;
};

RunRecord RunOnce(const TransferParams& params, unsigned codecThreads) {
  testing::RecordingTransferUi ui;
  TransferJob job;
  job.Params = params;
  job.Ui = &ui;
  job.CodecThreads = codecThreads;
  job.ResetForRun();
  job.Progress.TotalCount = CountTargetFiles(params.SourceDir, params.Exts);
  RunTransfer(job);
  RunRecord record;
  for (std::string line : job.Log.Lines()) {
    for (size_t at; (at = line.find(params.SaveDir)) != std::string::npos;)
      line.replace(at, params.SaveDir.size(), "SAVE");
    record.log.push_back(line);
  }
  record.errors = ui.errors;
  record.transferred = job.Progress.TransferredCount;
  record.skipped = job.Progress.SkippedCount;
  record.processed = job.Progress.ProcessedCount;
  record.failed = job.Progress.RunFailed;
  for (const auto& entry : fs::recursive_directory_iterator(params.SaveDir))
    if (entry.is_regular_file())
      record.files[fs::relative(entry.path(), params.SaveDir).string()] =
          testing::ReadBytes(entry.path());
  return record;
}

// Pictures named by their time, turned, compared and numbered.
TransferParams TurningCompareParams(const std::string& source) {
  TransferParams p;
  p.SourceDir = source;
  p.FilenameFormat = "@h-@m-@s";
  p.Exts = "JPG";
  p.ChangeFilename = 1;
  p.AutoRotate = 1;
  p.OverWrite = CollisionMode::kCompare;
  p.Figure = 2;
  return p;
}

TEST(ParallelRun, EqualsTheOneAtATimeRunOnAMixedCard) {
  testing::TempDir dir;
  const fs::path card = dir / "card/DCIM";
  // Pictures to turn and plain ones, two different pictures of one second (numbered), a copy of
  // one (found with the same bytes), a movie, a picture that cannot turn perfectly, and in a
  // second folder a damaged picture to turn among good ones (copied as it is).
  for (int i = 0; i < 6; ++i)
    Picture(card / "100TEST" / ("IMG_" + std::to_string(10 + i) + ".JPG"),
            "10:00:0" + std::to_string(i), i % 2 ? 6 : 1, i);
  Picture(card / "100TEST/IMG_20.JPG", "10:00:00", 8, 20);
  fs::copy_file(card / "100TEST/IMG_10.JPG", card / "100TEST/COPY.JPG");
  testing::WriteBytes(card / "100TEST/MVI_21.MOV", std::vector<std::uint8_t>(70000, 7));
  Picture(card / "100TEST/ODD.JPG", "11:00:00", 6, 30, 40, 24);
  for (int i = 0; i < 4; ++i)
    Picture(card / "101TEST" / ("IMG_" + std::to_string(40 + i) + ".JPG"),
            "12:00:0" + std::to_string(i), 6, 40 + i);
  auto damaged = testing::ReadBytes(card / "101TEST/IMG_41.JPG");
  damaged.resize(damaged.size() / 3);
  std::fill(damaged.end() - 200, damaged.end(), 0xFF);
  testing::WriteBytes(card / "101TEST/IMG_41.JPG", damaged);

  TransferParams p = TurningCompareParams(card.string());
  p.DirFormat = "@Y\\@M";
  p.Exts = "JPG,MOV";
  p.DirTransfer = 1;
  p.SaveDir = (dir / "one-at-a-time").string();
  const RunRecord single = RunOnce(p, 0);
  p.SaveDir = (dir / "read-ahead").string();
  const RunRecord parallel = RunOnce(p, 4);

  EXPECT_EQ(parallel.log, single.log);
  EXPECT_EQ(parallel.errors, single.errors);
  EXPECT_TRUE(parallel == single);
  // The card is what the test meant: turns, a copy skipped, numbers, a damaged picture that
  // stops nothing.
  EXPECT_EQ(single.failed, 0);
  EXPECT_TRUE(single.errors.empty());
  EXPECT_TRUE(single.files.count("2006/01/12-00-01.JPG"));
  EXPECT_GE(single.skipped, 1);
  EXPECT_TRUE(single.files.count("2006/01/10-00-00_01.JPG"));
}

// A folder imported into itself, comparing and numbering: collisions rename files that later
// entries of the listing name; the read-ahead must see them as they are when it uses them.
TEST(ParallelRun, AFolderImportedIntoItselfEqualsTheOneAtATimeRun) {
  testing::TempDir dir;
  std::map<unsigned, RunRecord> records;
  for (unsigned threads : {0u, 4u}) {
    const fs::path folder = dir / ("threads" + std::to_string(threads));
    for (int i = 0; i < 8; ++i)
      Picture(folder / ("IMG_" + std::to_string(10 + i) + ".JPG"), i < 4 ? "10:00:00" : "10:00:01",
              i % 3 ? 6 : 1, i);
    Picture(folder / "10-00-00.JPG", "10:00:00", 1, 99);
    TransferParams p = TurningCompareParams(folder.string());
    p.SaveDir = folder.string();
    p.DirTransfer = 0;
    records[threads] = RunOnce(p, threads);
  }
  EXPECT_EQ(records[4].log, records[0].log);
  EXPECT_TRUE(records[4] == records[0]);
}

TEST(ParallelRun, ACancelWhileLaterPicturesTurnLeavesNoTemporaryFile) {
  testing::TempDir dir;
  const fs::path card = dir / "card";
  for (int i = 0; i < 12; ++i)
    Picture(card / ("IMG_" + std::to_string(10 + i) + ".JPG"), "10:00:" + std::to_string(10 + i), 6,
            i, 512, 384);
  testing::RecordingTransferUi ui;
  TransferJob job;
  job.Params.SourceDir = card.string();
  job.Params.SaveDir = (dir / "save").string();
  job.Params.FilenameFormat = "@h-@m-@s";
  job.Params.Exts = "JPG";
  job.Params.ChangeFilename = 1;
  job.Params.AutoRotate = 1;
  job.Params.OverWrite = CollisionMode::kCompare;
  job.Ui = &ui;
  job.CodecThreads = 4;
  job.Log.SetObserver([&job](const std::string& line) {
    if (line.rfind("ファイル転送(自動回転)", 0) == 0)
      job.Progress.CancelRequested = 1;  // Ctrl-C or キャンセル while the first picture is in hand
  });
  job.ResetForRun();
  job.Progress.TotalCount = 12;
  RunTransfer(job);
  EXPECT_EQ(job.Progress.TransferredCount, 1);
  const auto& log = job.Log.Lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "処理がキャンセルされました."), log.end());
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "save")) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace lumidrop
