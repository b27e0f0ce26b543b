// What a run takes of each shot and why not, shot by shot: a shot travels whole by its size,
// a sidecar stays with its picture when that stays for a taken name, a card file that cannot
// be read fails alone, and the counts add up to the target files. Each case then goes through
// the deletion: a shot leaves the card whole or not at all.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "engine/run/run_rules.h"
#include "engine/run/transfer_run.h"
#include "engine/verify/source_deletion.h"
#include "support/recording_transfer_ui.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// A card file: its name and size in bytes; a FIFO, or a file no one can read (even root).
struct CardFile {
  std::string name;
  // Not used for a FIFO. For kUnreadable the bytes are written first and then lie hidden under the
  // mounted file.
  size_t size = 0;
  enum class Kind { kFile, kFifo, kUnreadable } kind = Kind::kFile;
};

// What becomes of one card file: the head of its log line.
enum class Fate {
  // For a copy the test matches only the part up to the arrow, since the name after it may be a
  // numbered one.
  kCopied,            // "ファイル転送  …  -->  …"
  kNotChosen,         // "スキップ：選択されていないファイル  …"
  kBelowMinimum,      // "スキップ：最小サイズ未満  …"
  kNameTaken,         // "スキップ：同名ファイルが存在  …  -->  …"
  kPictureNameTaken,  // "スキップ：同じ撮影の画像が同名ファイルのため転送されず  …  -->  …"
  kNotRegular,  // "転送元が通常のファイルではないため、転送しませんでした. [ … ]"
  kUnreadable,  // "転送元のファイルを読めないため、転送しませんでした. [ … ]"
};

// The cases fill this struct by position, so a field added or moved here shifts the values of
// every case below.
struct ShotCase {
  const char* what;
  std::vector<CardFile> files;
  // In KiB, as MinFileSize takes it: with 2 the limit is 2048 bytes, so files of 1024 or 100 bytes
  // are small and those of 3 * kKiB are not.
  int minKiB = 0;
  // The number handed to CollisionModeOf; the cases use 0 to overwrite, 1 to always skip and 2 to
  // compare.
  int overWrite = 2;
  std::vector<std::string> taken;     // names in the save folder held by other pictures
  // Only the names listed here have their log line checked, so a case should list each of its card
  // files.
  std::map<std::string, Fate> fates;  // by card name
  // In byte order, as Names() sorts: "IMG_0006.JPG" comes before "IMG_0006_00.CR2" because '.'
  // sorts before '_'.
  std::vector<std::string> saved;     // the save folder afterwards
  // The three must add up to the number of card files, or the sum check against TotalCount fails.
  int transferred = 0, skipped = 0, failed = 0;
  // Sorted like saved. A copied file can be listed here too: IMG_0004.CR2 is copied, but stays
  // because other files of its shot were skipped.
  std::vector<std::string> leftOnCard;  // after the deletion
  // The card names the user chose before the run; none: no choice.
  std::optional<std::vector<std::string>> chosen;
};

constexpr size_t kKiB = 1024;

// Builds the expected text exactly as the log has it, including the full-width colon and the
// double spaces. Fates whose line names no destination ignore dest.
std::string LineOf(Fate fate, const std::string& source, const std::string& dest) {
  switch (fate) {
    case Fate::kCopied:
      return "ファイル転送  " + source + "  -->  " + dest;
    case Fate::kNotChosen:
      return "スキップ：選択されていないファイル  " + source;
    case Fate::kBelowMinimum:
      return "スキップ：最小サイズ未満  " + source;
    case Fate::kNameTaken:
      return "スキップ：同名ファイルが存在  " + source + "  -->  " + dest;
    case Fate::kPictureNameTaken:
      return "スキップ：同じ撮影の画像が同名ファイルのため転送されず  " + source + "  -->  " + dest;
    case Fate::kNotRegular:
      return "転送元が通常のファイルではないため、転送しませんでした. [ " + source + " ]";
    case Fate::kUnreadable:
      return "転送元のファイルを読めないため、転送しませんでした. [ " + source + " ]";
  }
  // Each Fate returns above. A new one without a case would end here, and an empty head matches
  // the start of any log line, so its check would prove nothing.
  return {};
}

// directory_iterator gives entries in no set order, so the names are sorted to compare equal to
// the lists in the cases.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A card file that even root cannot open for reading: a write-only sysfs file bound over it.
bool MakeUnreadable(const std::string& path) {
  // Clearing permission bits would not stop root, whereas sysfs itself refuses to open a
  // write-only file for reading. The bind needs mount privileges and an existing file at path;
  // false means that the mount failed.
  return ::mount("/sys/bus/pci/rescan", path.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

const std::vector<ShotCase>& Cases() {
  using K = CardFile::Kind;
  // After the files come minKiB and overWrite; after saved come transferred, skipped and failed.
  // In the first case the limit is 2048 bytes: the JPEG (1024) and the XMP (100) are below it, but
  // the CR2 (3072) is not, so all three are copied and none is left on the card.
  static const std::vector<ShotCase> cases = {
      {"a RAW, its small JPEG and its XMP travel together",
       {{"IMG_0001.CR2", 3 * kKiB}, {"IMG_0001.JPG", kKiB}, {"IMG_0001.XMP", 100}},
       2,
       2,
       {},
       {{"IMG_0001.CR2", Fate::kCopied},
        {"IMG_0001.JPG", Fate::kCopied},
        {"IMG_0001.XMP", Fate::kCopied}},
       {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0001.XMP"},
       3,
       0,
       0,
       {},
       std::nullopt},
      {"a small movie travels with its HEIC",
       {{"IMG_0002.HEIC", 3 * kKiB}, {"IMG_0002.MOV", kKiB}},
       2,
       2,
       {},
       {{"IMG_0002.HEIC", Fate::kCopied}, {"IMG_0002.MOV", Fate::kCopied}},
       {"IMG_0002.HEIC", "IMG_0002.MOV"},
       2,
       0,
       0,
       {},
       std::nullopt},
      {"a shot all of whose files are small stays whole, each with its line",
       {{"IMG_0003.AAE", 100}, {"IMG_0003.JPG", kKiB}, {"IMG_0003.MOV", kKiB}},
       2,
       2,
       {},
       {{"IMG_0003.AAE", Fate::kBelowMinimum},
        {"IMG_0003.JPG", Fate::kBelowMinimum},
        {"IMG_0003.MOV", Fate::kBelowMinimum}},
       {},
       0,
       3,
       0,
       {"IMG_0003.AAE", "IMG_0003.JPG", "IMG_0003.MOV"},
       std::nullopt},
      {"always skip: the JPEG's name is taken, the sidecars before and after it stay",
       {{"IMG_0004.AAE", 100},
        {"IMG_0004.CR2", 3 * kKiB},
        {"IMG_0004.JPG", 3 * kKiB},
        {"IMG_0004.XMP", 100}},
       0,
       1,
       {"IMG_0004.JPG"},
       {{"IMG_0004.AAE", Fate::kPictureNameTaken},
        {"IMG_0004.CR2", Fate::kCopied},
        {"IMG_0004.JPG", Fate::kNameTaken},
        {"IMG_0004.XMP", Fate::kPictureNameTaken}},
       {"IMG_0004.CR2", "IMG_0004.JPG"},
       1,
       3,
       0,
       {"IMG_0004.AAE", "IMG_0004.CR2", "IMG_0004.JPG", "IMG_0004.XMP"},
       std::nullopt},
      {"always skip: a sidecar whose own name is taken too says so",
       {{"IMG_0005.JPG", 3 * kKiB}, {"IMG_0005.XMP", 100}},
       0,
       1,
       {"IMG_0005.JPG", "IMG_0005.XMP"},
       {{"IMG_0005.JPG", Fate::kNameTaken}, {"IMG_0005.XMP", Fate::kNameTaken}},
       {"IMG_0005.JPG", "IMG_0005.XMP"},
       0,
       2,
       0,
       {"IMG_0005.JPG", "IMG_0005.XMP"},
       std::nullopt},
      {"compare: the shot takes one number, its sidecar with it",
       {{"IMG_0006.CR2", 3 * kKiB}, {"IMG_0006.JPG", 3 * kKiB}, {"IMG_0006.XMP", 100}},
       0,
       2,
       {"IMG_0006.JPG"},
       {{"IMG_0006.CR2", Fate::kCopied},
        {"IMG_0006.JPG", Fate::kCopied},
        {"IMG_0006.XMP", Fate::kCopied}},
       {"IMG_0006.JPG", "IMG_0006_00.CR2", "IMG_0006_00.JPG", "IMG_0006_00.XMP"},
       3,
       0,
       0,
       {},
       std::nullopt},
      {"overwrite: the taken name is replaced, the sidecar goes",
       {{"IMG_0007.JPG", 3 * kKiB}, {"IMG_0007.XMP", 100}},
       0,
       0,
       {"IMG_0007.JPG"},
       {{"IMG_0007.JPG", Fate::kCopied}, {"IMG_0007.XMP", Fate::kCopied}},
       {"IMG_0007.JPG", "IMG_0007.XMP"},
       2,
       0,
       0,
       {},
       std::nullopt},
      {"a FIFO named like the JPEG fails alone and keeps its shot on the card",
       {{"IMG_0008.CR2", 3 * kKiB}, {"IMG_0008.JPG", 0, K::kFifo}, {"IMG_0009.JPG", 3 * kKiB}},
       2,
       2,
       {},
       {{"IMG_0008.CR2", Fate::kCopied},
        {"IMG_0008.JPG", Fate::kNotRegular},
        {"IMG_0009.JPG", Fate::kCopied}},
       {"IMG_0008.CR2", "IMG_0009.JPG"},
       2,
       0,
       1,
       {"IMG_0008.CR2", "IMG_0008.JPG"},
       std::nullopt},
      {"an unreadable JPEG fails alone and keeps its shot on the card",
       {{"IMG_0010.CR2", 3 * kKiB},
        {"IMG_0010.JPG", 3 * kKiB, K::kUnreadable},
        {"IMG_0011.JPG", 3 * kKiB}},
       2,
       2,
       {},
       {{"IMG_0010.CR2", Fate::kCopied},
        {"IMG_0010.JPG", Fate::kUnreadable},
        {"IMG_0011.JPG", Fate::kCopied}},
       {"IMG_0010.CR2", "IMG_0011.JPG"},
       2,
       0,
       1,
       {"IMG_0010.CR2", "IMG_0010.JPG"},
       std::nullopt},
      {"a chosen JPEG brings its RAW and sidecar; a shot not chosen stays, even a small one",
       {{"IMG_0012.CR2", 3 * kKiB},
        {"IMG_0012.JPG", 3 * kKiB},
        {"IMG_0012.XMP", 100},
        {"IMG_0013.JPG", 3 * kKiB},
        {"IMG_0014.JPG", 100}},
       2,
       2,
       {},
       {{"IMG_0012.CR2", Fate::kCopied},
        {"IMG_0012.JPG", Fate::kCopied},
        {"IMG_0012.XMP", Fate::kCopied},
        {"IMG_0013.JPG", Fate::kNotChosen},
        {"IMG_0014.JPG", Fate::kNotChosen}},
       {"IMG_0012.CR2", "IMG_0012.JPG", "IMG_0012.XMP"},
       3,
       2,
       0,
       {"IMG_0013.JPG", "IMG_0014.JPG"},
       std::vector<std::string>{"IMG_0012.JPG"}},
  };
  return cases;
}

// Each case builds a card and a save folder, runs the transfer, checks log, names and counts, and
// only then deletes from the card with the same job, because the deletion depends on how the run
// went.
TEST(ShotRules, EachShotTravelsOrStaysWholeWithItsLinesAndCounts) {
  for (const ShotCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string card = dir.str() + "/card", save = dir.str() + "/save";
    fs::create_directories(card);
    fs::create_directories(save);
    // Paths with a file bound over them, kept so that they can be detached at the end of the case.
    std::vector<std::string> mounted;
    bool unreadableMade = true;
    for (const CardFile& file : c.files) {
      const std::string path = card + "/" + file.name;
      if (file.kind == CardFile::Kind::kFifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        // Writing must be skipped: opening a FIFO for writing waits until someone opens it for
        // reading.
        continue;
      }
      testing::WriteBytes(path, std::vector<std::uint8_t>(file.size, 0x5A));
      if (file.kind == CardFile::Kind::kUnreadable) {
        // The file has to exist before it can be a mount target, hence the write above. The flag
        // keeps the last result, which is enough while a case has at most one unreadable file.
        unreadableMade = MakeUnreadable(path);
        if (unreadableMade)
          mounted.push_back(path);
      }
    }
    // Without the privilege the case counts as failed rather than passing unnoticed, and the
    // remaining cases still run. Nothing was mounted, so there is nothing to detach.
    if (!unreadableMade) {
      ADD_FAILURE() << "no file unreadable for this user could be made (needs root)";
      continue;
    }
    // These seven bytes differ from any card file's content, so the compare mode cannot take a
    // held name for an earlier copy of the same picture.
    for (const std::string& name : c.taken) testing::WriteText(save + "/" + name, "another");

    testing::RecordingTransferUi ui;
    TransferJob job;
    job.Params.SourceDir = card;
    job.Params.SaveDir = save;
    job.Params.Exts = "JPG,CR2,HEIC,MOV,XMP,AAE";
    job.Params.DirTransfer = 0;
    // Files keep their card names, which lets the cases list saved names without working out
    // dates.
    job.Params.ChangeFilename = 0;
    job.Params.OverWrite = CollisionModeOf(c.overWrite);
    job.Params.Figure = 2;
    job.Params.MinFileSize = c.minKiB;
    job.Ui = &ui;
    if (c.chosen) {
      // The set is created even for an empty list, so having chosen nothing stays distinct from
      // having made no choice. Its entries are full card paths, not bare names.
      job.Chosen.emplace();
      for (const std::string& name : *c.chosen) job.Chosen->insert(card + "/" + name);
    }
    job.ResetForRun();
    // Counted with the same extensions as the run and set after ResetForRun, so the reset cannot
    // clear it.
    job.Progress.TotalCount = CountTargetFiles(card, job.Params.Exts);
    RunTransfer(job);

    const std::vector<std::string>& log = job.Log.Lines();
    // A copy's line names where it went (a numbered name in the compare mode): the save folder
    // afterwards says that.
    for (const auto& [name, fate] : c.fates) {
      const std::string line = LineOf(fate, card + "/" + name, save + "/" + name);
      // Cuts a copy's line just before the save folder. For IMG_0006.CR2 the head ends after the
      // arrow, so the logged line matches although the file went to IMG_0006_00.CR2.
      const std::string head = fate == Fate::kCopied ? line.substr(0, line.rfind(save)) : line;
      EXPECT_NE(std::find_if(log.begin(), log.end(),
                             [&](const std::string& l) { return l.rfind(head, 0) == 0; }),
                log.end())
          << name;
    }
    EXPECT_EQ(Names(save), c.saved);
    EXPECT_EQ(job.Progress.TransferredCount, c.transferred);
    EXPECT_EQ(job.Progress.SkippedCount, c.skipped);
    EXPECT_EQ(job.Progress.FailedCount, c.failed);
    // Every target file ends in exactly one of the three counts, the FIFO and the unreadable file
    // included.
    EXPECT_EQ(job.Progress.TransferredCount + job.Progress.SkippedCount + job.Progress.FailedCount,
              job.Progress.TotalCount);
    // RunFailed is a flag of 0 or 1, not the number of failed files.
    EXPECT_EQ(job.Progress.RunFailed, c.failed > 0 ? 1 : 0);
    const std::string total = std::to_string(c.files.size());
    // The closing line must be there when something failed and absent otherwise. For the FIFO case
    // it reads "3 中 1 のファイルの転送に失敗しました.", and the whole line has to match.
    EXPECT_EQ(c.failed > 0, std::find(log.begin(), log.end(),
                                      total + " 中 " + std::to_string(c.failed) +
                                          " のファイルの転送に失敗しました.") != log.end());

    // Runs while the unreadable file is still mounted. In the FIFO case IMG_0009.JPG is deleted,
    // while IMG_0008.CR2 stays although it was copied, because its JPEG failed.
    DeleteSourceFiles(job, card);
    EXPECT_EQ(Names(card), c.leftOnCard);
    // A mount point cannot be unlinked, so the temporary folder could not be cleared with the
    // mount in place. The EXPECT checks above do not return on failure, so a failed check still
    // gets here.
    for (const std::string& path : mounted) ::umount2(path.c_str(), MNT_DETACH);
  }
}

}  // namespace
}  // namespace lumidrop
