/*
 * A card is walked folder by folder into a list of shots using names and file status alone, and
 * the costlier facts are added to one shot at a time afterwards. ListCardShots comes first;
 * NameShot then replaces the provisional time with the capture time, and LookUpShot fills in the
 * ledger state and the saved paths with their digests. CheckSavedCopies works from those paths and
 * digests, so it has nothing to compare until LookUpShot has run.
 */
#include "engine/choose/card_catalogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "base/file_identity.h"
#include "base/folder_listing.h"
#include "base/sha256.h"
#include "engine/run/run_rules.h"
#include "engine/run/shot.h"
#include "engine/run/stills_zones.h"
#include "engine/run/transfer_filter.h"
#include "engine/verify/import_ledger.h"
#include "metadata/time_shift.h"

namespace lumidrop {
namespace {

std::int64_t WriteTimeNs(const struct stat& st) {
  // The seconds are widened to 64 bits before the multiplication: 1700000000 s and 5 ns give
  // 1700000000000000005.
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

void ListFolder(const std::string& folder, const CatalogueRules& rules,
                const std::optional<FileId>& saveFolder, std::vector<CatalogueShot>& shots) {
  FolderListing listing(folder);
  std::vector<FolderListing::Entry> entries;
  FolderListing::Entry entry;
  while (listing.Next(entry)) entries.push_back(std::move(entry));
  // The folder's own order is arbitrary; sorting makes the list of shots the same on each walk.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  std::vector<std::string> names, targets;
  for (const FolderListing::Entry& e : entries) {
    names.push_back(e.name);
    if (IsTargetFile(rules.exts, e.name, e.isFolder, e.isLink))
      targets.push_back(e.name);
  }
  const auto groups = GroupShots(targets, FolderIgnoresNameCase(folder, names));
  // If A and B form one shot, the entry A lists it with both files, and the entry B finds the
  // shot's first name already here and is skipped.
  std::unordered_map<std::string, bool> listed;  // by a shot's first name
  for (const FolderListing::Entry& e : entries) {
    const std::string path = JoinPath(folder, e.name);
    if (e.isFolder) {
      // The save folder is recognised by its identity and not by its path, so another spelling of
      // the path is still passed over.
      if (WalksFolder(e.name) && (!saveFolder || IdentityOf(path) != saveFolder))
        ListFolder(path, rules, saveFolder, shots);
      continue;
    }
    const auto group = groups.find(e.name);
    if (group == groups.end() || !listed.try_emplace(group->second.front(), true).second)
      continue;
    CatalogueShot shot;
    shot.folder = folder;
    std::vector<ShotMemberSize> sizes;
    for (const std::string& name : group->second) {
      CatalogueFile& file = shot.files.emplace_back();
      file.name = name;
      file.path = JoinPath(folder, name);
      ShotMemberSize& size = sizes.emplace_back();
      size.name = name;
      struct stat st;
      // lstat does not follow links. A file that has vanished or is not a regular one stays in the
      // shot with size 0 and time 0.
      if (::lstat(file.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        file.size = static_cast<std::uint64_t>(st.st_size);
        file.modifiedNs = WriteTimeNs(st);
        size.size = file.size;
      }
    }
    // The minimum is judged on the members together, so a shot is kept or dropped as a whole.
    if (!ShotReachesMinimumSize(sizes, rules.minFileSize))
      continue;
    const std::int64_t seconds = shot.files.front().modifiedNs / 1000000000LL;
    if (auto local = LocalPictureTime(static_cast<std::time_t>(seconds)))
      shot.time = *local;
    // The shift is applied here as well, so a shot that never gets a capture time still shows a
    // shifted one.
    if (rules.timeShiftSeconds != 0)
      shot.time = ShiftedTime(shot.time, rules.timeShiftSeconds);
    shots.push_back(std::move(shot));
  }
}

}  // namespace

std::uint64_t CatalogueShot::Bytes() const {
  std::uint64_t bytes = 0;
  for (const CatalogueFile& file : files) bytes += file.size;
  return bytes;
}

std::vector<std::string> CatalogueShot::Paths() const {
  std::vector<std::string> paths;
  for (const CatalogueFile& file : files) paths.push_back(file.path);
  return paths;
}

std::vector<CatalogueShot> ListCardShots(const std::string& source, const CatalogueRules& rules) {
  // Stays empty without a save folder, and ListFolder then compares no identities.
  std::optional<FileId> saveFolder;
  if (!rules.saveDir.empty())
    saveFolder = IdentityOf(rules.saveDir);
  std::vector<CatalogueShot> shots;
  ListFolder(source, rules, saveFolder, shots);
  return shots;
}

void NameShot(CatalogueShot& shot, const CatalogueRules& rules, StillsZones* zones) {
  CaptureFacts facts = ChooseShotNaming(shot.Paths());
  if (zones)
    zones->PlaceInStillsZone(facts, shot.folder);
  // Set even when no capture time is found: it tells that the files were read, not that they gave
  // a time.
  shot.named = true;
  if (!facts.time)
    return;  // the write time stays
  // The unshifted capture time overwrites the listed time before the shift is added, so the shift
  // is not counted twice, even if the shot is named again.
  shot.time = *facts.time;
  shot.timeSource = facts.timeSource;
  if (rules.timeShiftSeconds != 0)
    shot.time = ShiftedTime(shot.time, rules.timeShiftSeconds);
}

void LookUpShot(CatalogueShot& shot, ImportLedger& ledger, const CardIdentity& card) {
  bool all = true;
  // Cleared so that a repeated lookup does not add the same copies twice. The two lists are filled
  // in step, and CheckSavedCopies pairs them by index.
  shot.savedAs.clear();
  shot.savedDigests.clear();
  for (const CatalogueFile& file : shot.files) {
    const auto row =
        ledger.Find(card.id, CardRelativePath(card, file.path), file.size, file.modifiedNs);
    // A failed lookup must not pass for a missing row, which would make the shot look new.
    if (ledger.LookupFailed()) {
      shot.state = LedgerState::kUnknown;
      return;
    }
    if (!row) {
      // The loop goes on to collect the other members: with one of two files held, the shot is new
      // and savedAs has one path.
      all = false;
      continue;
    }
    shot.savedAs.push_back(row->savePath);
    shot.savedDigests.push_back(row->sha256);
  }
  shot.state = all ? LedgerState::kImported : LedgerState::kNew;
}

SavedCopiesCheck CheckSavedCopies(const CatalogueShot& shot) {
  SavedCopiesCheck check;
  for (size_t i = 0; i < shot.savedAs.size(); ++i) {
    const std::string& copy = shot.savedAs[i];
    struct stat st;
    // stat follows links, so a link to a regular file counts as a copy.
    if (::stat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      check.missing.push_back(copy);
      continue;
    }
    const std::string& recorded = i < shot.savedDigests.size() ? shot.savedDigests[i] : "";
    // Without a recorded digest there is nothing to compare, and a copy that exists counts as the
    // same.
    if (!recorded.empty() && Sha256OfFile(copy) != recorded)
      check.changed.push_back(copy);
    else
      ++check.same;
  }
  return check;
}

std::string ShotTimeText(const CatalogueShot& shot) {
  const PictureTime& t = shot.time;
  char text[32];
  // The remainders cap the digits of each field, so the text is 19 characters and fits the buffer.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.Year % 10000, t.Month % 100,
                t.Day % 100, t.Hour % 100, t.Minute % 100, t.Second % 100);
  return text;
}

}  // namespace lumidrop
