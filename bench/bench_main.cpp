// Benchmarks of Lumidrop against the standard tools, printed as ratios.
//   lumidrop-bench import  IMPORTER WORKDIR [pictures=1000] [rounds=3] [small=100000]
//     (pictures of 2.8 MB and of 1.3 MB, each against cp -a)
//   lumidrop-bench rotate  IMPORTER WORKDIR [pictures=200] [rounds=3]
//   lumidrop-bench delete  IMPORTER WORKDIR [pictures=300] [rounds=3]
//   lumidrop-bench camera  IMPORTER WORKDIR [pictures=300] [rounds=3]
//   lumidrop-bench mixed   IMPORTER WORKDIR [files=1000] [rounds=3] SAMPLES...
//   lumidrop-bench card    IMPORTER WORKDIR [pictures=300] [rounds=3] CARD
//     (CARD: the mount point of a card whose reads are held to a card's speed; see bench/card)
//   lumidrop-bench raw-card FOLDER SHOTS [raw megabytes=8]
//     (writes a card of RAW+JPEG shots into FOLDER, for bench/choose)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/sha256.h"
#include "camera_tree.h"
#include "metadata/destination_names.h"
#include "metadata/file_facts.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using lumidrop::bench::CameraPicture;

struct RunStats {
  double seconds = 0;
  long maxRssKb = 0;
};

// Runs a command with its output discarded; exits the bench when it fails.
RunStats Run(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);  // never ask
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&actions);
  RunStats stats;
  stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stats.maxRssKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0], status);
    std::exit(1);
  }
  return stats;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<std::string> ImportArgs(const std::string& importer, const std::string& source,
                                    const std::string& save, const std::string& extra = "") {
  std::vector<std::string> args = {importer, "--save-dir", save,       "--min-size", "0",
                                   "--sort", "1",          "--rename", "1",          "--overwrite",
                                   "2",      "--rotate",   "0"};
  if (!extra.empty())
    args.back() = extra;
  args.push_back(source);
  return args;
}

void Fresh(const fs::path& path) {
  fs::remove_all(path);
  fs::create_directories(path);
}

// Makes (once) a card of camera pictures of one shape in the work folder.
fs::path CameraCard(const fs::path& work, int pictures, int width, int height) {
  const fs::path card = work / ("card-" + std::to_string(width) + "x" + std::to_string(height) +
                                "-" + std::to_string(pictures));
  if (!fs::exists(card / ".complete")) {
    std::printf("making %d camera pictures of %dx%d...\n", pictures, width, height);
    fs::remove_all(card);
    CameraPicture picture(width, height, 92, 1, 1);
    lumidrop::bench::WriteCameraTree(card.string(), pictures, picture);
    std::FILE* mark = std::fopen((card / ".complete").c_str(), "w");
    if (mark)
      std::fclose(mark);
  }
  return card;
}

// cp -a of a card followed by sha256sum of every copy: what a careful user does by hand to get
// what the import's certificate gives.
double CopyAndDigest(const fs::path& from, const fs::path& to) {
  const double copy = Run({"cp", "-a", from.string(), to.string()}).seconds;
  std::vector<std::string> args = {"sha256sum"};
  for (const auto& entry : fs::recursive_directory_iterator(to))
    if (entry.is_regular_file())
      args.push_back(entry.path().string());
  return copy + Run(args).seconds;
}

// The SHA-256 of every byte of a card on one core of this process (OpenSSL, as the import
// digests): the certificate's own cost, from the page cache.
void TimeDigestAlone(const fs::path& card) {
  std::uintmax_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& entry : fs::recursive_directory_iterator(card))
    if (entry.is_regular_file()) {
      bytes += entry.file_size();
      if (lumidrop::Sha256OfFile(entry.path().string()).empty())
        std::fprintf(stderr, "cannot digest %s\n", entry.path().c_str());
    }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("SHA-256 of the card's %.0f MB alone, one core: %.2f s (%.2f GB/s)\n", bytes / 1e6,
              seconds, bytes / 1e9 / seconds);
}

// Times the importer against cp -a, and against cp -a followed by sha256sum of the copies, on
// one card: warm the cache, then alternate the tools, each into a fresh folder. Prints the
// medians and their ratios.
void TimeImportAgainstCp(const std::string& importer, const fs::path& work, const fs::path& card,
                         int pictures, int rounds) {
  Fresh(work / "out");
  Run({"cp", "-a", (card / "DCIM").string(), (work / "out/warm").string()});
  std::uintmax_t pictureSize = 0;
  for (const auto& entry : fs::recursive_directory_iterator(card / "DCIM"))
    if (entry.is_regular_file()) {
      pictureSize = entry.file_size();
      break;
    }
  std::vector<double> cpTimes, importTimes, digestTimes;
  // Each run starts with no dirty pages of the one before: their writeback would be timed too.
  for (int round = 0; round < rounds; ++round) {
    Fresh(work / "out");
    Run({"sync"});
    cpTimes.push_back(
        Run({"cp", "-a", (card / "DCIM").string(), (work / "out/cp").string()}).seconds);
    Fresh(work / "out");
    Run({"sync"});
    digestTimes.push_back(CopyAndDigest(card / "DCIM", work / "out/cp"));
    Fresh(work / "out");
    Run({"sync"});
    importTimes.push_back(
        Run(ImportArgs(importer, (card / "DCIM").string(), (work / "out/import").string()))
            .seconds);
  }
  fs::remove_all(work / "out");
  const double cpMedian = Median(cpTimes), importMedian = Median(importTimes);
  const double digestMedian = Median(digestTimes);
  std::printf(
      "import of %d pictures of %.1f MB: lumidrop-import %.2f s, cp -a %.2f s, ratio %.2f; "
      "cp -a and sha256sum %.2f s, ratio %.2f\n",
      pictures, pictureSize / 1e6, importMedian, cpMedian, importMedian / cpMedian, digestMedian,
      importMedian / digestMedian);
  TimeDigestAlone(card / "DCIM");
}

int BenchImport(const std::string& importer, const fs::path& work, int pictures, int rounds,
                int small) {
  const fs::path smallCard = work / "small-card";
  // A camera's full-size pictures (2.8 MB) and a smaller camera's (1.3 MB), where the
  // per-file cost beyond the copying weighs more.
  TimeImportAgainstCp(importer, work, CameraCard(work, pictures, 3008, 2000), pictures, rounds);
  TimeImportAgainstCp(importer, work, CameraCard(work, pictures, 2048, 1365), pictures, rounds);

  // Peak memory on many small files, against a tenth as many.
  CameraPicture tiny(16, 16, 80, 1, 2);
  std::vector<long> peaks;
  for (int count : {small / 10, small}) {
    Fresh(smallCard);
    lumidrop::bench::WriteCameraTree(smallCard.string(), count, tiny);
    Fresh(work / "out");
    peaks.push_back(
        Run(ImportArgs(importer, (smallCard / "DCIM").string(), (work / "out/import").string()))
            .maxRssKb);
    std::printf("peak memory of lumidrop-import on %d small files: %ld KiB\n", count, peaks.back());
  }
  fs::remove_all(smallCard);
  fs::remove_all(work / "out");
  std::printf("peak memory ratio (%d files / %d files): %.2f\n", small, small / 10,
              static_cast<double>(peaks[1]) / peaks[0]);
  return 0;
}

int BenchRotate(const std::string& importer, const fs::path& work, int pictures, int rounds) {
  const fs::path card = work / "rotate-card";
  if (!fs::exists(card / ".complete")) {
    std::printf("making %d camera pictures of orientation 6...\n", pictures);
    fs::remove_all(card);
    CameraPicture picture(3008, 2000, 92, 6, 3);
    lumidrop::bench::WriteCameraTree(card.string(), pictures, picture);
    std::FILE* mark = std::fopen((card / ".complete").c_str(), "w");
    if (mark)
      std::fclose(mark);
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(card / "DCIM"))
    if (entry.is_regular_file())
      files.push_back(entry.path().string());
  std::vector<double> jpegtranTimes, importTimes;
  for (int round = 0; round < rounds; ++round) {
    Fresh(work / "out");
    const auto start = std::chrono::steady_clock::now();
    int n = 0;
    for (const auto& file : files)
      Run({"jpegtran", "-copy", "all", "-rotate", "90", "-perfect", "-outfile",
           (work / "out" / (std::to_string(n++) + ".jpg")).string(), file});
    jpegtranTimes.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    Fresh(work / "out");
    importTimes.push_back(
        Run(ImportArgs(importer, (card / "DCIM").string(), (work / "out/import").string(), "1"))
            .seconds);
  }
  fs::remove_all(work / "out");
  const double perJpegtran = Median(jpegtranTimes) / pictures;
  const double perImport = Median(importTimes) / pictures;
  std::printf(
      "rotation of %d pictures, wall time: lumidrop-import %.2f s (%u codec threads), jpegtran "
      "-perfect one picture at a time %.2f s, ratio %.2f\n",
      pictures, Median(importTimes), std::max(1u, std::thread::hardware_concurrency()),
      Median(jpegtranTimes), Median(importTimes) / Median(jpegtranTimes));
  std::printf(
      "rotation of %d pictures: lumidrop-import %.1f ms, jpegtran %.1f ms per picture, "
      "ratio %.2f\n",
      pictures, perImport * 1000, perJpegtran * 1000, perImport / perJpegtran);
  return 0;
}

// The cost of deleting the sources, the read-back of every copy from the disk included: the
// same import with and without --delete 2, each from a fresh copy of the card.
int BenchDelete(const std::string& importer, const fs::path& work, int pictures, int rounds) {
  const fs::path card = work / "delete-card";
  if (!fs::exists(card / ".complete")) {
    std::printf("making %d camera pictures...\n", pictures);
    fs::remove_all(card);
    CameraPicture picture(3008, 2000, 92, 1, 4);
    lumidrop::bench::WriteCameraTree(card.string(), pictures, picture);
    std::FILE* mark = std::fopen((card / ".complete").c_str(), "w");
    if (mark)
      std::fclose(mark);
  }
  std::vector<double> keepTimes, deleteTimes;
  for (int round = 0; round < rounds; ++round) {
    for (const char* mode : {"0", "2"}) {
      Fresh(work / "out");
      Run({"cp", "-a", (card / "DCIM").string(), (work / "out/card").string()});
      auto args =
          ImportArgs(importer, (work / "out/card").string(), (work / "out/import").string());
      args.insert(args.end() - 1, {"--delete", mode});
      // Timed until the save disk holds everything: else the page cache hides the writes of
      // the run without deletion, which the deletion must wait for.
      Run({"sync", "-f", (work / "out").string()});
      const double import = Run(args).seconds;
      const double sync = Run({"sync", "-f", (work / "out").string()}).seconds;
      (mode[0] == '0' ? keepTimes : deleteTimes).push_back(import + sync);
    }
  }
  fs::remove_all(work / "out");
  const double keep = Median(keepTimes), withDeletion = Median(deleteTimes);
  std::printf(
      "import of %d pictures until synced, with deletion (every copy read back from the disk "
      "first): %.2f s, without: %.2f s, ratio %.2f\n",
      pictures, withDeletion, keep, withDeletion / keep);
  return 0;
}

// A camera reached through libgphoto2 (its "Directory Browse" driver on a disk: port over the
// card's folder) against the same card imported as a folder; each run after a sync. The driver
// adds a copy into the importer's own folder first: a real camera's speed is its USB link.
int BenchCamera(const std::string& importer, const fs::path& work, int pictures, int rounds) {
  const fs::path card = CameraCard(work, pictures, 3008, 2000);
  ::setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
  Fresh(work / "out");
  Run({"cp", "-a", (card / "DCIM").string(), (work / "out/warm").string()});
  std::vector<double> folderTimes, cameraTimes;
  for (int round = 0; round < rounds; ++round) {
    Fresh(work / "out");
    Run({"sync"});
    folderTimes.push_back(
        Run(ImportArgs(importer, (card / "DCIM").string(), (work / "out/import").string()))
            .seconds);
    Fresh(work / "out");
    Run({"sync"});
    auto args = ImportArgs(importer, "--camera", (work / "out/import").string());
    args.push_back("disk:" + card.string());
    cameraTimes.push_back(Run(args).seconds);
  }
  fs::remove_all(work / "out");
  const double folder = Median(folderTimes), camera = Median(cameraTimes);
  std::printf(
      "import of %d pictures through libgphoto2 (disk: port): %.2f s, as a folder: %.2f s, "
      "ratio %.2f\n",
      pictures, camera, folder, camera / folder);
  return 0;
}

// A card of what phones and cameras write today (JPEG, HEIC, WebP, TIFF-based RAW, MOV, MP4,
// 3GP), made of copies of the sample files given under names of their own: the import against
// cp -a, and the reading of every file's capture date in this process.
int BenchMixed(const std::string& importer, const fs::path& work, int files, int rounds,
               const std::vector<fs::path>& samples) {
  const fs::path card = work / "mixed-card";
  Fresh(card);
  for (int i = 0; i < files; ++i) {
    const fs::path& sample = samples[static_cast<size_t>(i) % samples.size()];
    const fs::path folder = card / "DCIM" / (std::to_string(100 + i / 500) + "MIXED");
    fs::create_directories(folder);
    char name[32];
    std::snprintf(name, sizeof name, "MIX_%04d", i);
    const fs::path target = folder / (name + sample.extension().string());
    fs::copy_file(sample, target);
  }
  std::vector<double> cpTimes, importTimes, readTimes, digestTimes;
  Run({"cp", "-a", (card / "DCIM").string(), (work / "warm").string()});
  fs::remove_all(work / "warm");
  for (int round = 0; round < rounds; ++round) {
    Fresh(work / "out");
    Run({"sync"});
    cpTimes.push_back(
        Run({"cp", "-a", (card / "DCIM").string(), (work / "out/cp").string()}).seconds);
    Fresh(work / "out");
    Run({"sync"});
    digestTimes.push_back(CopyAndDigest(card / "DCIM", work / "out/cp"));
    Fresh(work / "out");
    Run({"sync"});
    auto args = ImportArgs(importer, (card / "DCIM").string(), (work / "out/import").string());
    args.insert(args.end() - 1, {"--rename", "0", "--exts", "JPG,HEIC,WEBP,CR2,MOV,MP4,3GP"});
    importTimes.push_back(Run(args).seconds);
    const auto start = std::chrono::steady_clock::now();
    int dated = 0;
    for (const auto& entry : fs::recursive_directory_iterator(card)) {
      if (!entry.is_regular_file())
        continue;
      const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      if (fd >= 0 && ::fstat(fd, &st) == 0)
        dated += lumidrop::ReadCaptureFacts(fd, st).CaptureDated() ? 1 : 0;
      if (fd >= 0)
        ::close(fd);
    }
    readTimes.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (round == 0)
      std::printf("%d of %d mixed files hold a shooting date\n", dated, files);
  }
  fs::remove_all(work / "out");
  fs::remove_all(card);
  std::printf(
      "import of %d mixed files: lumidrop-import %.2f s, cp -a %.2f s, ratio %.2f; cp -a and "
      "sha256sum %.2f s, ratio %.2f\n",
      files, Median(importTimes), Median(cpTimes), Median(importTimes) / Median(cpTimes),
      Median(digestTimes), Median(importTimes) / Median(digestTimes));
  std::printf("capture dates of %d mixed files read in %.3f s\n", files, Median(readTimes));
  return 0;
}

// Empties the page cache, so that the next run reads its card.
void DropCaches() {
  Run({"sync"});
  std::FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w");
  if (!drop || std::fputs("3\n", drop) < 0 || std::fclose(drop) != 0) {
    std::fprintf(stderr, "cannot drop the page cache (root needed)\n");
    std::exit(1);
  }
}

// A card read at a card's speed (its mount point given, its reads throttled by the caller), the
// page cache dropped before every run: cp -a against the import, and the import with verified
// deletion against the import, both timed until the save disk holds everything.
int BenchCard(const std::string& importer, const fs::path& work, int pictures, int rounds,
              const fs::path& mount) {
  const fs::path pictureSet = CameraCard(work, pictures, 2048, 1365) / "DCIM";
  const auto fill = [&] {
    fs::remove_all(mount / "DCIM");
    Run({"cp", "-r", pictureSet.string(), (mount / "DCIM").string()});
    Run({"sync", "-f", mount.string()});
  };
  fill();
  std::vector<double> cpTimes, importTimes, importToDisk, deleteToDisk;
  for (int round = 0; round < rounds; ++round) {
    Fresh(work / "out");
    DropCaches();
    cpTimes.push_back(
        Run({"cp", "-a", (mount / "DCIM").string(), (work / "out/cp").string()}).seconds);
    Fresh(work / "out");
    DropCaches();
    const double import =
        Run(ImportArgs(importer, (mount / "DCIM").string(), (work / "out/import").string()))
            .seconds;
    importTimes.push_back(import);
    importToDisk.push_back(import + Run({"sync", "-f", (work / "out").string()}).seconds);
    Fresh(work / "out");
    DropCaches();
    auto args = ImportArgs(importer, (mount / "DCIM").string(), (work / "out/import").string());
    args.insert(args.end() - 1, {"--delete", "2"});
    const double withDeletion = Run(args).seconds;
    deleteToDisk.push_back(withDeletion + Run({"sync", "-f", (work / "out").string()}).seconds);
    fill();
  }
  fs::remove_all(work / "out");
  std::printf(
      "import of %d pictures from a throttled card: lumidrop-import %.2f s, cp -a %.2f s, ratio "
      "%.2f\n",
      pictures, Median(importTimes), Median(cpTimes), Median(importTimes) / Median(cpTimes));
  std::printf("until synced, with verified deletion %.2f s, without %.2f s, ratio %.2f\n",
              Median(deleteToDisk), Median(importToDisk),
              Median(deleteToDisk) / Median(importToDisk));
  return 0;
}

// A card of RAW+JPEG shots as a camera set to both writes it: a JPEG of 1.3 MB with its EXIF
// thumbnail, a RAW file with the same thumbnail as its preview.
int WriteRawCard(const fs::path& folder, int shots, int rawMegabytes) {
  CameraPicture picture(2048, 1365, 92, 1, 5, /*withThumbnail=*/true);
  lumidrop::bench::RawPicture raw(picture.Thumbnail(),
                                  static_cast<size_t>(rawMegabytes) * 1000 * 1000);
  lumidrop::bench::WriteRawAndJpegTree(folder.string(), shots, picture, raw);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(
        stderr,
        "usage: %s import|rotate|delete|camera|mixed IMPORTER WORKDIR [count] [rounds] [small]\n",
        argv[0]);
    return 2;
  }
  const std::string mode = argv[1], importer = argv[2];
  const fs::path work = argv[3];
  fs::create_directories(work);
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 3;
  if (std::string(argv[1]) == "raw-card")
    return WriteRawCard(argv[2], std::atoi(argv[3]), argc > 4 ? std::atoi(argv[4]) : 8);
  if (mode == "import")
    return BenchImport(importer, work, argc > 4 ? std::atoi(argv[4]) : 1000, rounds,
                       argc > 6 ? std::atoi(argv[6]) : 100000);
  if (mode == "rotate")
    return BenchRotate(importer, work, argc > 4 ? std::atoi(argv[4]) : 200, rounds);
  if (mode == "mixed") {
    std::vector<fs::path> samples(argv + std::min(argc, 6), argv + argc);
    if (samples.empty()) {
      std::fprintf(stderr, "mixed: no sample files given\n");
      return 2;
    }
    return BenchMixed(importer, work, argc > 4 ? std::atoi(argv[4]) : 1000, rounds, samples);
  }
  if (mode == "card") {
    if (argc < 7) {
      std::fprintf(stderr, "card: no card mount point given\n");
      return 2;
    }
    return BenchCard(importer, work, std::atoi(argv[4]), rounds, argv[6]);
  }
  if (mode == "delete")
    return BenchDelete(importer, work, argc > 4 ? std::atoi(argv[4]) : 300, rounds);
  if (mode == "camera")
    return BenchCamera(importer, work, argc > 4 ? std::atoi(argv[4]) : 300, rounds);
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
