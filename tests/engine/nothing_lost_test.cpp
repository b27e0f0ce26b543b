// Imports with deletion in the layouts where one file can be reached by two paths: whatever
// the collision mode and sorting, every picture that stood in the source before the run still
// stands somewhere afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <functional>
#include <set>

#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "engine/run/transfer_run.h"
#include "engine/verify/source_deletion.h"
#include "support/recording_transfer_ui.h"
#include "support/test_pictures.h"
#include "support/tmpfs_mount.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using Contents = std::set<std::vector<std::uint8_t>>;

// Writes a small JPEG that depends only on time and seed: the same pair gives the same bytes,
// which is how FillCard makes its duplicate. Missing parent folders are created.
void Picture(const fs::path& path, const std::string& time, int seed) {
  testing::ExifFields f{true, "Canon", "IXY", 1, "2006:01:02 " + time};
  fs::create_directories(path.parent_path());
  testing::WriteBytes(path, testing::MakeJpeg(32, 32, &f, seed));
}

// The contents of every file under the folders, links not followed.
Contents Census(const std::vector<fs::path>& folders) {
  // A set of whole contents, not of paths: a picture that was moved or renamed still counts as
  // present, and duplicates count once.
  Contents contents;
  for (const fs::path& folder : folders) {
    // An error ends the walk of that folder without failing, so a save folder that does not exist
    // yet simply adds nothing.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file() && !it->is_symlink())
        contents.insert(testing::ReadBytes(it->path()));
    }
  }
  return contents;
}

// A card of pictures: two of the same second, two of one name in two folders, a duplicate
// and one at the top.
void FillCard(const fs::path& card) {
  // Six files with five different contents, as COPY.JPG repeats IMG_0003.JPG in time and seed.
  // Tests below rely on these two figures.
  Picture(card / "DCIM/100TEST/IMG_0001.JPG", "10:00:00", 1);
  Picture(card / "DCIM/100TEST/IMG_0002.JPG", "10:00:00", 2);
  Picture(card / "DCIM/100TEST/IMG_0003.JPG", "10:00:05", 3);
  Picture(card / "DCIM/101TEST/IMG_0001.JPG", "11:00:00", 4);
  Picture(card / "DCIM/101TEST/COPY.JPG", "10:00:05", 3);
  Picture(card / "TOP.JPG", "12:00:00", 5);
}

// One arrangement of source and save folder. It is made anew under a fresh root for each
// combination of settings, because a run deletes sources. A result of false means that it cannot
// be made here.
struct Layout {
  const char* name;
  // Makes the layout under root; gives the source and save folders.
  std::function<bool(const fs::path& root, std::string& source, std::string& save)> make;
};

// A tmpfs reached by two mount points, the second a bind mount of the first.
class BindMountedCard {
 public:
  // The tmpfs is mounted on first_ while the members are initialised; only then is the second
  // folder created and bound to it. If either mount fails, ok() stays false.
  BindMountedCard(const fs::path& root)
      : first_((root / "m1").string()), tmpfs_(first_, "size=8m"), second_((root / "m2").string()) {
    fs::create_directories(second_);
    bound_ =
        tmpfs_.ok() && ::mount(first_.c_str(), second_.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BindMountedCard() {
    // The destructor's body runs before the members are destroyed, so the bind mount goes before
    // the tmpfs under it. MNT_DETACH takes it out of the tree even while something still uses it.
    if (bound_)
      ::umount2(second_.c_str(), MNT_DETACH);
  }
  bool ok() const { return bound_; }

 private:
  // The order of these members matters: tmpfs_ is built from first_, so first_ has to be declared
  // before it.
  std::string first_;
  testing::TmpfsMount tmpfs_;
  std::string second_;
  bool bound_ = false;
};

// Keeps the mounts of the current case alive, since a layout can hand back nothing but two paths.
// The test has to reset it before its temporary folder is removed, or the removal would meet
// folders still mounted.
std::unique_ptr<BindMountedCard> g_bind;

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {"a card and a separate save folder",
       [](const fs::path& root, std::string& source, std::string& save) {
         FillCard(root / "card");
         source = (root / "card").string();
         save = (root / "save").string();
         return true;
       }},
      {"the source holds the save folder",
       [](const fs::path& root, std::string& source, std::string& save) {
         FillCard(root);
         // This picture stands in the save folder before the run and belongs to the source as
         // well, so it has to survive like those of the card.
         Picture(root / "Pictures/old/IMG_9999.JPG", "09:00:00", 9);
         source = root.string();
         save = (root / "Pictures").string();
         return true;
       }},
      {"a folder into itself",
       [](const fs::path& root, std::string& source, std::string& save) {
         FillCard(root / "pics");
         // With one folder in both roles, a copy can land on the very file it is made from.
         source = save = (root / "pics").string();
         return true;
       }},
      {"the source inside the save folder",
       [](const fs::path& root, std::string& source, std::string& save) {
         FillCard(root / "Pictures/incoming");
         source = (root / "Pictures/incoming").string();
         save = (root / "Pictures").string();
         return true;
       }},
      {"the save folder through a link",
       [](const fs::path& root, std::string& source, std::string& save) {
         FillCard(root);
         fs::create_directories(root / "Pictures");
         // The save path goes through the link while a walk of the source meets the same folder as
         // Pictures, so the two spellings differ for one place.
         fs::create_directory_symlink(root / "Pictures", root / "link");
         source = root.string();
         save = (root / "link").string();
         return true;
       }},
      {"the save folder spelled with .. and doubled separators",
       [](const fs::path& root, std::string& source, std::string& save) {
         FillCard(root);
         source = root.string() + "/";
         // This resolves to Pictures under the root. A comparison of the plain strings would not
         // show that it lies inside the source.
         save = root.string() + "/DCIM/..//Pictures/";
         return true;
       }},
      {"a card reached by two mount points",
       [](const fs::path& root, std::string& source, std::string& save) {
         // No link is involved, so resolving the paths does not reveal that m1 and m2 are one
         // place. A file saved as m2/saved/X also appears as m1/saved/X, inside the source, with
         // the same device and inode numbers.
         g_bind = std::make_unique<BindMountedCard>(root);
         if (!g_bind->ok())
           return false;
         FillCard(root / "m1");
         source = (root / "m1").string();
         save = (root / "m2/saved").string();
         return true;
       }},
  };
  return layouts;
}

// Runs one import as a whole: count, transfer, then deletion, which is left out when the run
// failed. The parameters and the user interface are set before ResetForRun and the total after it,
// an order that the other tests here keep too.
void ImportAndDelete(const TransferParams& params) {
  testing::RecordingTransferUi ui;
  TransferJob job;
  job.Params = params;
  job.Ui = &ui;
  job.ResetForRun();
  job.Progress.TotalCount = CountTargetFiles(params.SourceDir, params.Exts, params.SaveDir);
  RunTransfer(job);
  if (!job.Progress.RunFailed)
    DeleteSourceFiles(job, params.SourceDir);
}

TEST(NothingLost, EveryPictureOfTheSourceSurvivesEveryLayoutModeAndSorting) {
  // Seven layouts with three collision modes, two sortings and two namings make 84 cases, each run
  // twice.
  for (const Layout& layout : Layouts()) {
    for (int overWrite : {0, 1, 2}) {
      for (int sorting : {1, 0}) {
        for (int naming : {1, 0}) {
          const std::string what = std::string(layout.name) + ", overwrite " +
                                   std::to_string(overWrite) + ", sorting " +
                                   std::to_string(sorting) + ", naming " + std::to_string(naming);
          testing::TempDir dir;
          TransferParams p;
          // A layout that cannot be made, such as the mounts without the rights for them, is
          // passed over and not counted as a failure. Whatever was mounted so far is undone first.
          if (!layout.make(dir.path(), p.SourceDir, p.SaveDir)) {
            g_bind.reset();
            std::cout << "[ SKIPPED  ] " << layout.name << " needs root\n";
            break;
          }
          p.DirFormat = "@Y\\@M";
          p.FilenameFormat = "@Y-@M-@D_@h-@m-@s";
          p.Exts = "JPG";
          p.DirTransfer = sorting;
          p.ChangeFilename = naming;
          p.OverWrite = CollisionModeOf(overWrite);
          p.Figure = 2;
          // Twice: the second run meets what the first one left.
          for (int run = 1; run <= 2; ++run) {
            // Only the source is counted before the run, but source and save folder together
            // afterwards: a picture may move, but its exact bytes have to be found in one of the
            // two. On the second run the source may already be partly or wholly empty.
            const Contents before = Census({p.SourceDir});
            ImportAndDelete(p);
            const Contents after = Census({p.SourceDir, p.SaveDir});
            for (const auto& content : before)
              EXPECT_TRUE(after.count(content))
                  << what << ", run " << run << ": a picture was lost";
          }
          g_bind.reset();
        }
      }
    }
  }
}

// Named by time, the six pictures need four names: 10-00-00 twice with different bytes, 10-00-05
// twice with the same bytes, 11-00-00 and 12-00-00. The first pair is told apart by a number and
// the second is stored once, which gives five transfers and one skip.
TEST(NothingLost, ImportFromTheFolderThatHoldsTheSaveFolderMovesEachPictureOnce) {
  testing::TempDir dir;
  FillCard(dir.path());
  TransferParams p;
  p.SourceDir = dir.str();
  p.SaveDir = dir.str() + "/Pictures";
  p.DirFormat = "@Y";
  p.FilenameFormat = "@h-@m-@s";
  p.Exts = "JPG";
  p.DirTransfer = 1;
  p.ChangeFilename = 1;
  p.OverWrite = CollisionMode::kCompare;
  p.Figure = 2;

  testing::RecordingTransferUi ui;
  TransferJob job;
  job.Params = p;
  job.Ui = &ui;
  job.ResetForRun();
  job.Progress.TotalCount = CountTargetFiles(p.SourceDir, p.Exts, p.SaveDir);
  RunTransfer(job);
  EXPECT_EQ(job.Progress.TotalCount, 6);
  EXPECT_EQ(job.Progress.TransferredCount, 5);  // the duplicate is found with the same bytes
  EXPECT_EQ(job.Progress.SkippedCount, 1);
  // The source of the skipped duplicate goes too, since its bytes stand in the save folder: 5 + 1
  // = 6.
  EXPECT_EQ(DeleteSourceFiles(job, p.SourceDir), 6);
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_EQ(Census({dir.str() + "/DCIM", dir.str() + "/TOP.JPG"}).size(), 0u);
  EXPECT_EQ(Census({p.SaveDir}).size(), 5u);
}

// Both pictures carry the same time, so both are saved as 10-00-00.JPG and the later one
// overwrites the earlier. Two transfers leave one file, so only one source may be deleted.
TEST(NothingLost, OverwriteKeepsTheSourceWhoseCopyALaterPictureReplaced) {
  testing::TempDir dir;
  Picture(dir / "card/A.JPG", "10:00:00", 1);
  Picture(dir / "card/B.JPG", "10:00:00", 2);
  const auto bytesOfA = testing::ReadBytes(dir / "card/A.JPG");
  const auto bytesOfB = testing::ReadBytes(dir / "card/B.JPG");
  TransferParams p;
  p.SourceDir = dir.str() + "/card";
  p.SaveDir = dir.str() + "/save";
  p.FilenameFormat = "@h-@m-@s";
  p.Exts = "JPG";
  p.ChangeFilename = 1;
  p.OverWrite = CollisionMode::kOverwrite;
  testing::RecordingTransferUi ui;
  TransferJob job;
  job.Params = p;
  job.Ui = &ui;
  job.ResetForRun();
  job.Progress.TotalCount = 2;
  RunTransfer(job);
  EXPECT_EQ(job.Progress.TransferredCount, 2);
  EXPECT_EQ(DeleteSourceFiles(job, p.SourceDir), 1);
  // The first copy was replaced by the second: the first source stays, the second goes.
  const bool keptA = fs::exists(dir / "card/A.JPG");
  // Which picture is transferred first is left open: exactly one source must remain, and the saved
  // file must hold the bytes of the other.
  EXPECT_NE(keptA, fs::exists(dir / "card/B.JPG"));
  EXPECT_EQ(testing::ReadBytes(dir / "save/10-00-00.JPG"), keptA ? bytesOfB : bytesOfA);
}

// Stands in for the medium: what it reads back for one copy is damaged.
class DamagingReadBack : public DiskReadBack {
 public:
  DamagingReadBack(std::string damaged, std::string scratch)
      : damaged_(std::move(damaged)), scratch_(std::move(scratch)) {}
  // For the chosen path, hands out a changed duplicate from the scratch file and reports no error,
  // so the damage can be noticed only by looking at the bytes. The copy in the save folder itself
  // stays intact, and other paths are read from the disk as usual.
  std::error_code OpenFromDisk(const std::string& path, UniqueFd& fd) override {
    if (path != damaged_)
      return SystemDiskReadBack().OpenFromDisk(path, fd);
    auto bytes = testing::ReadBytes(path);
    // Flips a single bit in the middle: the size stays the same and the byte is certain to differ.
    bytes[bytes.size() / 2] ^= 0x20;
    testing::WriteBytes(scratch_, bytes);
    fd = UniqueFd(::open(scratch_.c_str(), O_RDONLY | O_CLOEXEC));
    return {};
  }

 private:
  // Compared as plain text, so it has to be spelled the way the run builds the path: save folder,
  // separator, name.
  std::string damaged_;
  std::string scratch_;
};

TEST(NothingLost, ACopyThatReadsBackDamagedKeepsItsSource) {
  testing::TempDir dir;
  Picture(dir / "card/A.JPG", "10:00:00", 1);
  Picture(dir / "card/B.JPG", "10:00:01", 2);
  TransferParams p;
  p.SourceDir = dir.str() + "/card";
  p.SaveDir = dir.str() + "/save";
  p.Exts = "JPG";
  p.OverWrite = CollisionMode::kCompare;
  // The job holds only a pointer to this object, so it is declared before the job and outlives it.
  // The scratch file lies outside both card and save folder and so takes no part in the import.
  DamagingReadBack readBack(p.SaveDir + "/A.JPG", dir.str() + "/scratch");
  testing::RecordingTransferUi ui;
  TransferJob job;
  job.Params = p;
  job.Ui = &ui;
  job.ReadBack = &readBack;
  job.ResetForRun();
  job.Progress.TotalCount = 2;
  RunTransfer(job);
  // Both copies count as transferred: the damage comes to light only when the deletion checks
  // them.
  ASSERT_EQ(job.Progress.TransferredCount, 2);
  // Remembers where the log ends before the deletion, so that the search below covers only the
  // lines the deletion adds.
  const size_t summaryEnd = job.Log.Lines().size();
  // B is deleted; A stays and is counted as kept because its copy could not be confirmed.
  EXPECT_EQ(DeleteSourceFiles(job, p.SourceDir), 1);
  EXPECT_EQ(job.Progress.KeptUnverifiedCount, 1);
  EXPECT_TRUE(fs::exists(dir / "card/A.JPG"));
  EXPECT_FALSE(fs::exists(dir / "card/B.JPG"));
  const auto& lines = job.Log.Lines();
  const std::vector<std::string> deletion(lines.begin() + static_cast<long>(summaryEnd),
                                          lines.end());
  // The expected line says that the file at the destination could not be confirmed and that the
  // source was therefore not deleted.
  EXPECT_NE(std::find(deletion.begin(), deletion.end(),
                      "転送先のファイルを確認できないため、削除しませんでした."),
            deletion.end());
}

// A turned copy never has the bytes of its source, so comparing the two would keep every turned
// picture. The first pass shows that an intact copy lets its source go, the second that a damaged
// one does not.
TEST(NothingLost, ATurnedCopyIsReadBackByItsOwnBytesBeforeItsSourceGoes) {
  testing::TempDir dir;
  for (const bool damaged : {false, true}) {
    testing::ExifFields f{true, "Canon", "IXY", 6, "2006:01:02 10:00:00"};
    fs::create_directories(dir / "card");
    // Written again on each pass, because the first pass deletes it. The copy from the first pass
    // is still in the save folder and is overwritten by the second.
    testing::WriteBytes(dir / "card/A.JPG", testing::MakeJpeg(32, 16, &f, 1));
    TransferParams p;
    p.SourceDir = dir.str() + "/card";
    p.SaveDir = dir.str() + "/save";
    p.Exts = "JPG";
    p.AutoRotate = 1;
    p.OverWrite = CollisionMode::kOverwrite;
    DamagingReadBack readBack(damaged ? p.SaveDir + "/A.JPG" : "", dir.str() + "/scratch");
    testing::RecordingTransferUi ui;
    TransferJob job;
    job.Params = p;
    job.Ui = &ui;
    job.ReadBack = &readBack;
    job.ResetForRun();
    job.Progress.TotalCount = 1;
    RunTransfer(job);
    ASSERT_EQ(job.Progress.TransferredCount, 1);
    // Makes sure the picture was really turned; with equal bytes the test would say nothing about
    // turned copies.
    ASSERT_NE(testing::ReadBytes(dir / "save/A.JPG"), testing::ReadBytes(dir / "card/A.JPG"));
    EXPECT_EQ(DeleteSourceFiles(job, p.SourceDir), damaged ? 0 : 1) << damaged;
    EXPECT_EQ(fs::exists(dir / "card/A.JPG"), damaged);
    EXPECT_EQ(job.Progress.KeptUnverifiedCount, damaged ? 1 : 0);
  }
}

}  // namespace
}  // namespace lumidrop
