#include "engine/run/file_plan.h"

#include <fcntl.h>

#include <algorithm>

#include "base/unique_fd.h"
#include "engine/run/destination_folders.h"
#include "engine/run/transfer_filter.h"
#include "metadata/file_facts.h"
#include "metadata/path_safe_name.h"
#include "metadata/time_shift.h"

namespace lumidrop {
namespace {

// Template folder levels are separated by '\'; on disk by '/'.
std::string ToPlatformSeparators(std::string folder) {
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

std::string CollapseSeparators(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/')
      out += c;
  return out;
}

// Whether the file read ahead is the one now at its name (named: looked up as the run reached
// it): not removed (a card pulled out leaves an open file without a name), not replaced or
// renamed over since it was opened.
bool IsTheFileNamed(int fd, const struct stat& named) {
  struct stat open;
  return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

FilePlan PlanFile(const FileInHand& file, SortingNameResolver* sortingNames, StillsZones* zones) {
  const TransferParams& p = file.p;
  const std::string& path = file.path;
  PrefetchedFile* ahead = file.ahead;
  const Shot* shot = file.shot;
  UnchangedSortingNames unchanged;
  SortingNameResolver& resolver = sortingNames ? *sortingNames : unchanged;
  // Read ahead where the file could be opened and is still there (a card pulled out since
  // leaves an open file without a name); else looked at here.
  const bool prefetched = ahead && ahead->fd && IsTheFileNamed(ahead->fd.get(), file.st);
  std::optional<CaptureFacts> facts;
  if (prefetched) {
    facts = ahead->facts;
  } else {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status;
    if (fd && ::fstat(fd.get(), &status) == 0) {
      facts = ReadCaptureFacts(fd.get(), status);
    } else if (auto written = GetFileWriteTime(path)) {
      // Not readable, but perhaps still there: named by its write time.
      facts.emplace();
      facts->time = written;
      facts->timeSource = TimeSource::kFileTime;
    }
  }
  if (facts && zones)
    zones->PlaceInStillsZone(*facts, p.SourceDir);
  if (facts && shot && shot->naming.time) {
    // Named as its shot is; turned (a JPEG) by its own orientation.
    facts->time = shot->naming.time;
    facts->timeSource = shot->naming.timeSource;
    facts->maker = shot->naming.maker;
    facts->model = shot->naming.model;
  }
  if (facts && facts->time && p.TimeShiftSeconds != 0)
    facts->time = ShiftedTime(*facts->time, p.TimeShiftSeconds);
  FilePlan plan;
  plan.prefetched = prefetched;
  if (facts)
    plan.names = MakeDestinationNames(resolver, path, *facts, p.DirFormat, p.FilenameFormat);

  std::string destFolder = JoinPath(p.SaveDir, "");
  // A level or name longer than a filesystem allows (a 300-character Make) is shortened, so
  // that one odd picture never stops the import of the others.
  if (plan.names && p.DirTransfer)
    destFolder = JoinPath(destFolder, FitFolderLevels(ToPlatformSeparators(plan.names->Folder)));
  // One separator between levels, however the template and the save folder end.
  destFolder = CollapseSeparators(destFolder + "/");
  std::string destPath = destFolder;
  if (p.ChangeFilename)
    destPath += plan.names ? FitFileName(plan.names->FileName,
                                         1 + static_cast<size_t>(std::clamp(p.Figure, 1, 20)))
                           : std::string();
  else
    destPath += file.name;
  plan.destFolder = std::move(destFolder);
  plan.destPath = std::move(destPath);
  return plan;
}

}  // namespace lumidrop
