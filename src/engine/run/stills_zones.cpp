/*
 * Turns a UTC time into local time with the zone noted by a still taken near it. PlaceInStillsZone
 * asks OffsetNear, which has Read fill stills_ as far as needed and Nearest search it. The stills,
 * the folders read and the file count last as long as the object, so later questions reuse earlier
 * reading. No lock guards them, so calls on one object must not overlap.
 */
#include "engine/run/stills_zones.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "base/file_identity.h"
#include "base/folder_listing.h"
#include "base/unique_fd.h"
#include "engine/run/transfer_filter.h"
#include "metadata/file_facts.h"
#include "metadata/sidecar_names.h"
#include "metadata/zoned_time.h"

namespace lumidrop {

// An offset noted in the file wins over the GPS fix. Without one, local 14:00:10 against a fix of
// 05:00:00 UTC differs by 32,410 seconds, which gives 36 quarter hours, or 540 minutes, with 10
// seconds left over.
std::optional<int> StillZoneOffset(const CaptureFacts& facts) {
  if (!facts.time || facts.timeSource != TimeSource::kExif)
    return std::nullopt;
  if (facts.offsetMinutes)
    return facts.offsetMinutes;
  if (!facts.utcSeconds)
    return std::nullopt;
  const std::int64_t difference = SecondsSinceEpoch(*facts.time) - *facts.utcSeconds;
  // Integer division cuts toward zero, so half a quarter hour is added away from zero to round to
  // the nearest. For -12,600 this gives -13,050 / 900 = -14, or -210 minutes; adding 450 instead
  // would give -13.
  const std::int64_t quarters = (difference + (difference >= 0 ? 450 : -450)) / 900;
  // Offsets beyond 15 hours either way are refused, and so is a stale fix: 32,800 seconds lies 400
  // from the nearest quarter hour and gives nothing.
  if (std::llabs(quarters) > 15 * 4 || std::llabs(difference - quarters * 900) > 300)
    return std::nullopt;
  return static_cast<int>(quarters * 15);
}

StillsZones::StillsZones(std::string root, std::string exts, std::string saveDir)
    : root_(std::move(root)), exts_(std::move(exts)), saveDir_(std::move(saveDir)) {}

// Walks with a stack of its own instead of recursion. The file limit covers the object's whole
// life, not one call.
void StillsZones::Read(const std::string& start, bool whole) {
  const std::optional<FileId> saveFolder = saveDir_.empty() ? std::nullopt : IdentityOf(saveDir_);
  std::vector<std::string> folders = {start};
  while (!folders.empty() && filesRead_ < kMaxFilesRead) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    // A folder met again is still listed, because the folders below it may be unread, but its
    // files are passed over so that no still is stored twice. Folders are known by their path
    // text, so callers should spell them as JoinPath does from the root.
    const bool readBefore = !foldersRead_.insert(folder).second;
    FolderListing listing(folder);
    for (FolderListing::Entry entry; listing.Next(entry) && filesRead_ < kMaxFilesRead;) {
      const std::string path = JoinPath(folder, entry.name);
      if (entry.isFolder) {
        if (whole && entry.name[0] != '.' && (!saveFolder || IdentityOf(path) != saveFolder))
          folders.push_back(path);
        continue;
      }
      if (readBefore || entry.isLink || IsSidecarName(entry.name) ||
          !MatchesTransferExtension(exts_, entry.name))
        continue;
      UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
      struct stat status;
      if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        continue;
      // Counts files opened, whether or not they note a zone, so the limit bounds the reading
      // rather than the stills found.
      ++filesRead_;
      const CaptureFacts facts = ReadStillZoneFacts(fd.get(), status);
      // An offset comes back only for facts that have a time, so facts.time can be dereferenced
      // here.
      if (const auto offset = StillZoneOffset(facts))
        stills_.push_back({facts.maker.value_or(""), facts.model.value_or(""),
                           SecondsSinceEpoch(*facts.time) - std::int64_t{*offset} * 60, *offset});
    }
  }
  // Set even when the file limit cut the walk short, so later questions do not start it again.
  if (whole && start == root_)
    wholeCardRead_ = true;
}

std::optional<int> StillsZones::Nearest(const std::string& maker, const std::string& model,
                                        std::int64_t utcSeconds, std::int64_t within) const {
  const bool named = !maker.empty() || !model.empty();
  if (!named) {
    // A movie that names no camera takes the zone only of a card of one camera.
    for (const Still& still : stills_)
      if (still.maker != stills_.front().maker || still.model != stills_.front().model)
        return std::nullopt;
  }
  const Still* nearest = nullptr;
  // Starting one above within lets a still at exactly that distance count. On a tie the still read
  // first stays.
  std::int64_t nearestDistance = within + 1;
  for (const Still& still : stills_) {
    if (named && (still.maker != maker || still.model != model))
      continue;
    const std::int64_t distance = std::llabs(still.utc - utcSeconds);
    if (distance < nearestDistance) {
      nearest = &still;
      nearestDistance = distance;
    }
  }
  return nearest ? std::optional(nearest->offset) : std::nullopt;
}

std::optional<int> StillsZones::OffsetNear(const std::string& maker, const std::string& model,
                                           std::int64_t utcSeconds, const std::string& folder) {
  const bool named = !maker.empty() || !model.empty();
  // A file that names no camera skips this step, since one folder cannot show whether the whole
  // card is of one camera.
  if (named && !wholeCardRead_) {
    // A still of the same session in the file's own folder settles it without the rest.
    Read(folder, false);
    if (const auto offset = Nearest(maker, model, utcSeconds, kSameSession))
      return offset;
  }
  if (!wholeCardRead_)
    Read(root_, true);
  return Nearest(maker, model, utcSeconds, kNearEnough);
}

// The time, offset and source change together, while utcSeconds stays as it was. With an offset of
// 540, 05:00 UTC becomes 14:00. The new source fails the first test, so a second call changes
// nothing.
void StillsZones::PlaceInStillsZone(CaptureFacts& facts, const std::string& folder) {
  if (facts.timeSource != TimeSource::kUtc || !facts.utcSeconds)
    return;
  if (const auto offset = OffsetNear(facts.maker.value_or(""), facts.model.value_or(""),
                                     *facts.utcSeconds, folder)) {
    facts.time = LocalTimeAt(*facts.utcSeconds, *offset);
    facts.offsetMinutes = offset;
    facts.timeSource = TimeSource::kStillsZone;
  }
}

}  // namespace lumidrop
